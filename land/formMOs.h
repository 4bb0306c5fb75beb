#pragma once

#include "land/TaxTab.h"

// The municipalities tab "Муниципальные образования": every municipality with settlements under
// the chosen address (and every one without settlements) with the land-tax potential of its
// plots, current and planned, its change, the plots' area and their minimum, average and maximum
// specific cost; the place where municipalities are added, renamed and deleted.
class TfrmMOs : public TTaxTab {
    Q_OBJECT
public:
    explicit TfrmMOs(QWidget* parent = nullptr);
    ~TfrmMOs() override;

    db::TDataSet* DataSet() const override;

    void tbAddClick();
    void tbDeleteClick(QObject* sender) override;
    void tbDeleteAllClick();

    // Deletes the municipalities with their settlements, the settlements' plots and their rates,
    // all in one transaction; the municipalities deleted. A database error passes to the caller and
    // deletes nothing.
    static qint64 DeleteMOs(const QList<qint64>& ids);

protected:
    SqlText BuildQuery(const TaxQueryOptions& options) const override;
    TaxTotalsRule TotalsRule() const override;
    bool RemoveUnusedPlaceholder() override;
    bool BrowseRepeatsRows() const override { return true; }
    void IdleUpdateMore(bool open, bool rows) override;
};

extern TfrmMOs* frmMOs;
