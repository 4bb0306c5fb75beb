#pragma once

#include "common/dialogs/formFind.h"
#include "common/grid/DataGridSetup.h"
#include "land/TabForm.h"

#include <QString>
#include <QVariantList>

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;
class TfrmCategory;
class TfrmKLADR;
class TVantDBGrid;

// The land plots tab "Земельные участки": every plot of the project with its settlement,
// municipality, use kind, rates and land user, edited in place (edit mode) or shown with its
// current and planned specific cost, cost, tax rate and tax potential computed by the query (view
// mode), narrowed by category, address, land user and a filter.
class TfrmParcels : public TTabForm {
    Q_OBJECT
public:
    explicit TfrmParcels(QWidget* parent = nullptr);
    ~TfrmParcels() override;

    // --- tool bar --------------------------------------------------------------------------
    QToolBar* ToolBar = nullptr;
    QToolButton* tbAdd = nullptr;
    QToolButton* tbEdit = nullptr; // down: edit mode
    QToolButton* tbDelete = nullptr;
    QToolButton* tbDeleteAll = nullptr;
    TfrmCategory* frmCategory = nullptr;
    TfrmKLADR* frmKLADR = nullptr;
    QComboBox* cbZors = nullptr;
    QToolButton* tbCard = nullptr;
    QToolButton* tbMapView = nullptr;
    QToolButton* tbGetInetInfo = nullptr;
    QToolButton* tbGridView = nullptr;
    QToolButton* tbCadastralNoLock = nullptr;
    QToolButton* tbFind = nullptr;
    QToolButton* tbFilter = nullptr;
    QToolButton* tbLoadExcel = nullptr;
    QToolButton* tbLoadXML = nullptr;
    QToolButton* tbSearchOKS = nullptr;
    QToolButton* tbSaveExcel = nullptr;
    QToolButton* tbSaveXML = nullptr;

    QMenu* PopupMenuFilter = nullptr;
    QAction* mFilter = nullptr;
    QAction* mFilterOff = nullptr;
    QAction* mSetDouble = nullptr;
    QAction* mClearDouble = nullptr;
    QAction* mAllDouble = nullptr;
    QAction* mViewDouble = nullptr;

    QMenu* PopupMenu = nullptr; // the grid's context menu
    QAction* mViewMap = nullptr;
    QAction* mSetDouble2 = nullptr;
    QAction* mClearDouble2 = nullptr;
    QAction* mAllDouble2 = nullptr;
    QAction* mViewDouble2 = nullptr;
    QAction* mClearFilter = nullptr;

    // --- state -------------------------------------------------------------------------------
    TVantDBGrid* Grid = nullptr; // "DBParcels", built by the first LoadTable over an open dataset
    // The user's condition on the query's tables (filter dialog, duplicate commands), with its
    // bound values; empty: none.
    QString FilterText;
    QVariantList FilterParams;

    // --- the tab protocol --------------------------------------------------------------------
    void LoadTable() override;
    void FormShow() override;
    bool CanLeave() override;
    void IdleUpdate() override;
    TfrmCategory* CategoryFrame() override { return frmCategory; }
    void ApplyProjectData(const QString& kladr, int categoryId) override;
    TVantDBGrid* DataGrid() const override { return Grid; }

    // Builds the query of the mode with its conditions and reopens adsParcels, at the same plot
    // and column when keepPosition is set.
    void ReloadData(bool keepPosition);
    // The computed columns show in view mode only; header row 2 numbers the visible columns.
    void ShowModeColumns();
    bool IsEditMode() const;

    void CategoryChanged();
    void AddressChanged(const QString& code);
    void cbZorsSelect();

    // --- commands ----------------------------------------------------------------------------
    void tbAddClick();
    void tbEditClick();
    void tbDeleteClick(QObject* sender) override;
    void tbDeleteAllClick();
    void tbCardClick();
    void tbMapViewClick();
    // Shows the map-service comparison of the current plot, without waiting.
    void tbGetInetInfoClick();
    void tbGridViewClick();
    void tbCadastralNoLockClick();
    void tbFindClick();
    void tbFilterClick();
    void mFilterClick();
    void mFilterOffClick();
    void mClearFilterClick();
    void mAllDoubleClick();
    void mViewDouble2Click();
    void mSetDoubleClick();
    void mClearDoubleClick();
    void tbLoadXMLClick();
    void tbLoadExcelClick();
    void tbSearchOKSClick();
    void tbSaveXMLClick();
    void tbSaveExcelClick();
    // Marks (mark) or unmarks every group of plots of the table that share a cadastral number.
    void MarkDuplicates(bool mark);

    void GridEditButtonClick(TVantDBGrid* grid);
    // The settlement picker for the current plot: the chosen settlement's code and ID go into
    // the row, which the post writes.
    void PickSettlement();
    // Shows the settlement picker; the chosen settlement's address as the grid shows it and its
    // ID, or nothing when it was closed without a choice.
    static std::optional<TFindPick> ChooseSettlement();
    // Shows the use-kind picker; the chosen kind ("N категория M ВИ", its category counted as the
    // category list counts it) and its VRIs ID, or nothing when it was closed without a choice. The
    // chosen kind stays the current row of adsMaxRates.
    static std::optional<TFindPick> ChooseUseKind();
    void GridFillPickList(TVantDBGrid* grid);
    void GridDblClick(TVantDBGrid* grid);

    // Opens the plot on the public cadastral map (also the plot card's command). A number that
    // does not read as four numbers is reported instead.
    static void ShowOnMap(const QString& cadastralNo);
    // The map viewer's address for the four numbers of a cadastral number; empty when the text
    // does not read as one.
    static QString MapViewAddress(const QString& cadastralNo);

protected:
    QToolButton* EditModeButton() const override { return tbEdit; }
    void EditModeButtonChanged() override { tbEditClick(); }
    void WmTabAppend() override;
    void WmTabEdit() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateToolBar();
    void BuildGrid();
    void SetFilter(const QString& text, const QVariantList& params, bool keepPosition);
    QToolButton* AddButton(const QString& name, const QString& hint, int icon, bool checkable = false);

    // The columns computed from the rates, which browse mode alone shows.
    TBrowseModeColumns m_browseModeColumns;
};

extern TfrmParcels* frmParcels;

// What a duplicate marking (mark) or its removal stopped part-way says it left done: the groups of
// plots of one number whose new numbers were committed, "Помечена 1 группа дубликатов.".
QString DuplicateGroupsDoneText(bool mark, qint64 groups);
