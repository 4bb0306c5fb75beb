#pragma once

#include "land/TabForm.h"

#include <QString>
#include <QVariantList>

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;
class TfrmKLADR;
class TVantDBGrid;

// The tab "Почвенные разности по землепользованиям": which soil of the region lies in which agro
// sub-zone of a land user, on what area, with its calculated suitability, land-use type code and
// specific cost. It lists the soils of the land user chosen in its box, or of every land user
// under its address, narrowed by a filter; the soil charts window follows it.
class TfrmZorPochvy : public TTabForm {
    Q_OBJECT
public:
    explicit TfrmZorPochvy(QWidget* parent = nullptr);
    ~TfrmZorPochvy() override;

    QToolBar* ToolBar = nullptr;
    QToolButton* tbAdd = nullptr;
    QToolButton* tbEdit = nullptr; // down: the grid edits
    QToolButton* tbDelete = nullptr;
    TfrmKLADR* frmKLADR = nullptr;
    QComboBox* cbZors = nullptr; // the land users under the address, each with its ID
    QToolButton* tbFind = nullptr;
    QToolButton* tbFilter = nullptr;
    QMenu* PopupMenuFilter = nullptr;
    QAction* mFilter = nullptr;
    QAction* mFilterOff = nullptr;
    QToolButton* tbGridView = nullptr;
    QToolButton* tbGraph = nullptr;
    QToolButton* tbLoadExcel = nullptr;
    QToolButton* tbImportExcel = nullptr;

    TVantDBGrid* Grid = nullptr; // "DBZorPochvy", built by the first LoadTable
    // The condition of the last filter dialog with its values (empty: no filter).
    QString FilterText;
    QVariantList FilterParams;

    // --- the tab protocol ------------------------------------------------------------------
    void LoadTable() override;
    void FormShow() override;
    bool CanLeave() override;
    void FormHide() override;
    void IdleUpdate() override;
    TfrmKLADR* AddressFrame() override { return frmKLADR; }
    TVantDBGrid* DataGrid() const override { return Grid; }

    // The soils of the chosen land user, or of every land user under the address, narrowed by
    // the filter; the soil charts follow while they are shown.
    void ReloadData();
    // The land user chosen in cbZors, -1 for none.
    int ChosenZorID() const;

    void AddressChanged();
    void cbZorsSelect();

    // --- commands --------------------------------------------------------------------------
    void tbAddClick();
    void tbEditClick();
    void tbDeleteClick(QObject* sender) override;
    void tbFindClick();
    void tbFilterClick();
    void mFilterClick();
    void mFilterOffClick();
    void tbGridViewClick();
    void tbGraphClick();
    void tbLoadExcelClick();
    void tbImportExcelClick();
    void GridFillPickList(TVantDBGrid* grid);

protected:
    QToolButton* EditModeButton() const override { return tbEdit; }
    void EditModeButtonChanged() override { tbEditClick(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateToolBar();
    void LeaveEditMode();
    void SetFilter(const QString& text, const QVariantList& params);
};

extern TfrmZorPochvy* frmZorPochvy;
