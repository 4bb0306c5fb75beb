#pragma once

#include "land/TaxTab.h"

class QAction;

// The settlements tab "Населенные пункты": the settlements under the chosen address, each with
// its municipality and the land-tax potential of its plots (as on the municipalities tab, with
// the number of plots); the place where settlements are added, given their address from the
// region tree, attached to a municipality and deleted. The settlement picker borrows the whole
// form while it is shown (picker mode: tbEnter visible).
class TfrmPosels : public TTaxTab {
    Q_OBJECT
public:
    explicit TfrmPosels(QWidget* parent = nullptr);
    ~TfrmPosels() override;

    QAction* ToolButton3 = nullptr; // separator before tbLoadExcel
    QToolButton* tbLoadExcel = nullptr;
    QToolButton* tbEnter = nullptr; // picker mode only
    QAction* ToolButton4 = nullptr; // separator before tbGraph

    db::TDataSet* DataSet() const override;

    // Picker mode: the view, import, export and chart commands give way to tbEnter, and only the
    // number, address, code and municipality columns show.
    void SetPickerMode(bool picker) override;
    bool IsPickerMode() const;

    void tbAddClick();
    void tbDeleteClick(QObject* sender) override;
    void tbDeleteAllClick();
    void tbLoadExcelClick();
    void tbEnterClick();

    void GridEditButtonClick(TVantDBGrid* grid);
    void GridDblClick(TVantDBGrid* grid);
    // The address chosen in the region tree for the current settlement: refused when another
    // settlement has it or it lies outside the district chosen in the tab; asked about when the
    // settlement has plots.
    void ChangeAddress(const QString& code);

protected:
    SqlText BuildQuery(const TaxQueryOptions& options) const override;
    TaxTotalsRule TotalsRule() const override;
    bool RemoveUnusedPlaceholder() override;
    bool NarrowLayout() const override;
    void GridBuilt() override;
    void WmTabAppend() override;
    void IdleUpdateMore(bool open, bool rows) override;
};

extern TfrmPosels* frmPosels;

class TfrmPosels2;
// The settlement picker over frmPosels (sets frmPosels2).
TfrmPosels2* CreateSettlementPicker(QWidget* parent);
