#pragma once

#include "building/TaxTab.h"

#include <QString>

class QToolButton;
namespace db {
class ItemBatches;
}

// The tab "Муниципальные образования": the municipalities of the project, narrowed to those with
// a settlement in the territory chosen in the address frame. In browse mode each row shows the
// property tax potential of the municipality's objects under the current and the planned cost,
// its change, the objects' area and number and their minimum, average and maximum specific cost,
// with a footer of totals; in edit mode only the names, to add, rename and delete municipalities.
// A municipality goes with its settlements, their objects and its rate rows.
class TfrmMOs : public TTaxTab {
    Q_OBJECT
public:
    explicit TfrmMOs(QWidget* parent = nullptr);
    ~TfrmMOs() override;

    QToolButton* tbAdd = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbDeleteAll = nullptr;

    // --- the tab protocol ---
    void LoadTable() override;
    void FormShow() override;
    void IdleUpdate() override;

    void ReloadData(bool keepPosition);
    bool TidyUp() override;
    void UpdateTotals() override;
    void TerritoryChanged(const QString& code) override;

    // Deletes the settlements of the municipality with their objects, in the transaction open on
    // the project, under the progress window (its stop keeps the rest); `rows` grows by the rows
    // deleted. True when every settlement was deleted (also when there was none); a database error
    // is thrown.
    bool DeleteMOPosels(qint64 id, qint64& rows);

    void tbAddClick();
    void tbDeleteClick(QObject* sender) override;
    void tbDeleteAllClick();
    // The rows a delete-all writes before it commits them (several municipalities go together).
    qint64 DeleteBatchRows = 10000;

protected:
    db::TDataSet* DataSet() const override;
    void ModeChanged() override;

private:
    // Deletes the municipality, its settlements with their objects, and its rate rows, in the
    // batches' transaction; false when it stays (stopped). A failure throws and leaves all of it.
    bool DeleteMO(qint64 id, db::ItemBatches& batches);
    // Reloads this tab and tells the others after settlements or objects went.
    void AfterDeletion();
};

extern TfrmMOs* frmMOs;
