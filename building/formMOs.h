#pragma once

#include "common/dialogs/TabForm.h"
#include "common/dialogs/TaxGrid.h"

#include <QString>

class QToolBar;
class QToolButton;
class TfrmKLADR;
class TVantDBGrid;

// The tab "Муниципальные образования": the municipalities of the project, narrowed to those with
// a settlement in the territory chosen in the address frame. In browse mode each row shows the
// property tax potential of the municipality's objects under the current and the planned cost,
// its change, the objects' area and number and their minimum, average and maximum specific cost,
// with a footer of totals; in edit mode only the names, to add, rename and delete municipalities.
// A municipality goes with its settlements, their objects and its rate rows.
class TfrmMOs : public TTabForm {
    Q_OBJECT
public:
    explicit TfrmMOs(QWidget* parent = nullptr);
    ~TfrmMOs() override;

    QToolBar* ToolBar2 = nullptr;
    QToolButton* tbAdd = nullptr;
    QToolButton* tbEdit = nullptr; // down: edit mode
    QToolButton* tbDelete = nullptr;
    QToolButton* tbDeleteAll = nullptr;
    TfrmKLADR* frmKLADR = nullptr;
    QToolButton* tbGridView = nullptr;
    QToolButton* tbSaveExcel = nullptr;
    QToolButton* tbGraph = nullptr;

    TVantDBGrid* Grid = nullptr; // "DBMOs", built by the first LoadTable over an open dataset
    TaxColumnVisibility ShownColumns;

    // --- the tab protocol ---
    void LoadTable() override;
    void FormShow() override;
    bool CanLeave() override;
    void IdleUpdate() override;
    TVantDBGrid* DataGrid() const override { return Grid; }
    TfrmKLADR* AddressFrame() override { return frmKLADR; }
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    bool IsEditMode() const;
    void ReloadData(bool keepPosition);
    void UpdateTotals();
    void ApplyColumnVisibility();
    void TerritoryChanged();

    // Deletes the settlements of the municipality with their objects, each settlement with its
    // objects in one transaction, under the progress window (its stop keeps the rest). True when
    // every settlement was deleted (also when there was none); a database error is shown and
    // gives false.
    bool DeleteMOPosels(qint64 id);

    void tbAddClick();
    void tbEditClick();
    void tbDeleteClick(QObject* sender) override;
    void tbDeleteAllClick();
    void tbGridViewClick();
    void tbSaveExcelClick();
    void tbGraphClick();

private:
    void BuildGrid();
    bool connected() const;
    bool mayWrite() const;
    // Deletes the municipality, its settlements with their objects, and its rate rows; false when
    // it stays (stopped or failed).
    bool DeleteMO(qint64 id);
    // Reloads this tab and tells the others after settlements or objects went.
    void AfterDeletion();
};

extern TfrmMOs* frmMOs;
