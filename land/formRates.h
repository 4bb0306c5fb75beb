#pragma once

#include "land/TaxTab.h"

#include <QList>
#include <QString>

class TfrmMO;

// The tax rates tab "Ставки налога": for one municipality and one land category the use kinds of
// the category with the municipality's current and planned land tax rates, edited in place (edit
// mode), or shown beside the tax potential of the municipality's plots of each kind, its share of
// the total, change, area and specific costs (browse mode). With a category and an address but
// no municipality the same sums per use kind cover every plot under the address, without rates.
// The fill command spreads the rates shown to other municipalities.
class TfrmRates : public TTaxTab {
    Q_OBJECT
public:
    explicit TfrmRates(QWidget* parent = nullptr);
    ~TfrmRates() override;

    TfrmMO* frmMO = nullptr;
    QToolButton* tbFill = nullptr;

    db::TDataSet* DataSet() const override;
    void FormShow() override;
    void SetProjectKLADR(const QString& kladr) override;
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    // The address frame chose a code: a region or a district lists its municipalities, a city or
    // locality none (its plots are summed without rates).
    void AddressChanged(const QString& code);

    void tbFillClick();
    // Writes the rates of every listed use kind to the same use kind of the target municipalities
    // (every municipality for the whole region), in one transaction, and marks the tax tabs for
    // reload. A use kind a municipality has no rate row for is not created there. False (after a
    // message) when nothing was written: no target municipality, the restricted mode, no rates
    // shown or a database error.
    bool FillRates(bool wholeRegion, const QList<int>& moIds);

protected:
    SqlText BuildQuery(const TaxQueryOptions& options) const override;
    TaxTotalsRule TotalsRule() const override;
    bool RemoveUnusedPlaceholder() override { return false; }
    QString RowIdField() const override { return QStringLiteral("RowID"); }
    void QueryOpened() override;
    void TotalsComputed(const TaxTotals& totals) override;
    void GridBuilt() override;
    QString ExportTerritory() const override;
    void IdleUpdateMore(bool open, bool rows) override;

private:
    // Rate and NewRate are editable exactly while the municipality's own rates are shown.
    void ApplyRateEditing();
    void SetMOKLADR(const QString& code);

    // A municipality and a category are chosen: the rates shown are the municipality's own, which
    // the user may edit and spread.
    bool m_ratesShown = false;
};

extern TfrmRates* frmRates;
