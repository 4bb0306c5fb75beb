#pragma once

#include "building/TaxTab.h"

#include <QString>

#include <optional>

class QAction;
class QToolButton;
class TfrmPosels2;

// The settlements tab "Населенные пункты": the settlements in the territory chosen in the address
// frame, each with its municipality and, in browse mode, the property tax potential of its objects
// under the current and the planned cost, its change, the objects' area and number and their
// minimum, average and maximum specific cost, with a footer of totals. In edit mode the place
// where settlements are added, given their address from the region tree (their objects move
// along) and a municipality, and deleted with their objects. The settlement picker borrows the
// whole form while it is shown.
class TfrmPosels : public TTaxTab {
    Q_OBJECT
public:
    explicit TfrmPosels(QWidget* parent = nullptr);
    ~TfrmPosels() override;

    QToolButton* tbAdd = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbDeleteAll = nullptr;
    QAction* ToolButton3 = nullptr; // separator before tbLoadExcel
    QToolButton* tbLoadExcel = nullptr;
    QAction* ToolButton4 = nullptr; // separator before tbGraph
    QToolButton* tbEnter = nullptr; // only while the picker borrows the tab

    // --- the tab protocol ---
    void LoadTable() override;
    void FormShow() override;
    void IdleUpdate() override;
    // Picker mode: the view, import, export and chart commands give way to tbEnter, and only the
    // number, address, code and municipality columns show.
    void SetPickerMode(bool picker) override;
    bool IsPickerMode() const;

    // Reopens the settlements; keepPosition: at the same settlement.
    void ReloadData(bool keepPosition);
    bool TidyUp() override;
    void UpdateTotals() override;
    void TerritoryChanged(const QString& code) override;

    void tbAddClick();
    // Deletes the current settlement with its objects, after a question that counts them; an
    // inserted row is only cancelled.
    void tbDeleteClick(QObject* sender) override;
    // Deletes the listed settlements the dialog chose (all, those without objects, the ticked
    // ones) with their objects, one after the other under the progress window, in batches of
    // DeleteBatchRows rows; a stop keeps what was deleted, a failure what was committed before it,
    // and says how many went. The database is compacted when settlements went without a failure.
    void tbDeleteAllClick();
    qint64 DeleteBatchRows = 10000;
    void tbLoadExcelClick();
    void tbEnterClick();

    void GridEditButtonClick(TVantDBGrid* grid);
    void GridDblClick(TVantDBGrid* grid);
    // The address chosen in the region tree for the current settlement: refused when a settlement
    // has it already or it lies outside the district chosen in the tab; asked about when the
    // settlement has objects, which move to the new code with it when the row is posted.
    void AddressChosen(const QString& code);

protected:
    db::TDataSet* DataSet() const override;
    void ModeChanged() override;
    bool NarrowLayout() const override { return IsEditMode() || IsPickerMode(); }

private:
    int ObjectCount(const QString& code) const;
    // Deletes the objects and the settlement of code, both or neither; the rows it deleted.
    int DeleteSettlement(const QString& code);
};

extern TfrmPosels* frmPosels;

// The settlement picker over frmPosels (sets frmPosels2).
TfrmPosels2* CreateSettlementPicker(QWidget* parent);
// Shows the picker; the code of the settlement picked, nothing when it was closed without one.
std::optional<QString> PickSettlement();
