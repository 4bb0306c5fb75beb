#pragma once

#include "common/dialogs/TabForm.h"
#include "common/grid/DataGridSetup.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TfrmKLADR;
class TVantDBGrid;

// The choices the objects tab takes from the pickers of the tabs that keep them. Each returns
// what was picked, or nothing when the picker was closed without a choice; a picker not set
// offers nothing.
struct TBuildingsPickers {
    // The KLADR code of the picked settlement.
    std::function<std::optional<QString>()> Settlement;
    // The number of the picked functional group.
    std::function<std::optional<int>()> Group;
    // The number of the picked sub-group among the rows of adtPodgrups, which the tab narrows to
    // the object's group before it asks.
    std::function<std::optional<int>()> Subgroup;
};

// The imports the objects tab starts. Each shows its dialog modally and returns whether a load
// ran; InsertedRecordCount then tells what it inserted. An import not set is not offered.
struct TBuildingsImports {
    std::function<bool()> LoadXML;
    std::function<bool()> LoadExcel;
};

// The tab "Объекты недвижимости": every object of the project under the territory chosen in the
// address frame and the user's filter, edited in place (edit mode) or shown with its tax potential
// under the current and the planned cost, computed by the query (browse mode).
class TfrmBuildings : public TTabForm {
    Q_OBJECT
public:
    explicit TfrmBuildings(QWidget* parent = nullptr);
    ~TfrmBuildings() override;

    // --- tool bar ----------------------------------------------------------------------------
    QToolBar* ToolBar2 = nullptr;
    QToolButton* tbAdd = nullptr;
    QToolButton* tbEdit = nullptr; // down: edit mode
    QToolButton* tbDelete = nullptr;
    QToolButton* tbDeleteAll = nullptr;
    TfrmKLADR* frmKLADR = nullptr;
    QToolButton* tbCard = nullptr;
    QToolButton* tbMapView = nullptr;
    QToolButton* tbGetInetInfo = nullptr; // not shown
    QToolButton* tbGridView = nullptr;
    QToolButton* tbCadastralNoLock = nullptr;
    QToolButton* tbFind = nullptr;
    QToolButton* tbFilter = nullptr;
    QToolButton* tbDeduction = nullptr;
    QToolButton* tbLoadExcel = nullptr;
    QToolButton* tbLoadXML = nullptr;
    QToolButton* tbSaveExcel = nullptr;
    QToolButton* tbSaveXML = nullptr;
    QMenu* PopupMenuFilter = nullptr;
    QAction* mFilter = nullptr;
    QAction* mFilterOff = nullptr;

    // --- state -------------------------------------------------------------------------------
    TVantDBGrid* Grid = nullptr; // "DBBuildings", built by the first LoadTable over an open dataset
    // The user's condition from the filter dialog with its bound values; empty: none. It lives
    // for the run, so it also applies to the next database opened.
    QString FilterText;
    QVariantList FilterParams;
    TBuildingsPickers Pickers;
    TBuildingsImports Imports;

    // --- the tab protocol --------------------------------------------------------------------
    void LoadTable() override;
    void FormShow() override;
    bool CanLeave() override;
    void IdleUpdate() override;
    TVantDBGrid* DataGrid() const override { return Grid; }
    TfrmKLADR* AddressFrame() override { return frmKLADR; }
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    // Requeries adsBuildings with the territory, the filter and the grid's sort; keepPosition:
    // the same object and column are current afterwards.
    void ReloadData(bool keepPosition);
    // The computed columns show in browse mode only; header row 1 numbers the shown columns.
    void ApplyColumnVisibility();
    bool IsEditMode() const;
    void TerritoryChanged();

    // --- commands ----------------------------------------------------------------------------
    void tbAddClick();
    void tbEditClick();
    void tbDeleteClick(QObject* sender) override;
    void tbDeleteAllClick();
    void tbCardClick();
    void tbMapViewClick();
    // Shows the map-service comparison of the current object, without waiting.
    void tbGetInetInfoClick();
    void tbGridViewClick();
    void tbCadastralNoLockClick();
    void tbFindClick();
    void tbFilterClick();
    void mFilterClick();
    void mFilterOffClick();
    void tbDeductionClick();
    void tbLoadExcelClick();
    void tbLoadXMLClick();
    void tbSaveExcelClick();
    void tbSaveXMLClick();

    void GridEditButtonClick(TVantDBGrid* grid);
    void GridDblClick(TVantDBGrid* grid);

    // Rows a delete-all commits at once, and rows between two looks at its progress and stop.
    int DeleteBatchSize = 10000;
    int DeleteReportEvery = 1000;

protected:
    QToolButton* EditModeButton() const override { return tbEdit; }
    void EditModeButtonChanged() override { tbEditClick(); }

private:
    void CreateToolBar();
    void BuildGrid();
    void SetFilter(const QString& text, const QVariantList& params);
    // After an import that ran: the other tabs reload when next shown; a few rows requery this
    // tab, more than ten compact the database (which reloads every tab).
    void AfterImport();
    void PickSettlement();
    void PickGroup();
    void PickSubgroup();
    // Puts adsBuildings into edit state for a picked value; false when there is no row.
    bool EditCurrentRow();

    // The columns computed by the browse query, which browse mode alone shows.
    TBrowseModeColumns m_browseModeColumns;
};

extern TfrmBuildings* frmBuildings;

// The message after a delete-all: "Удалено N объект." with the noun's form by the last digit.
QString DeletedObjectsText(qint64 count);
