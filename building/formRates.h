#pragma once

#include "building/TaxTab.h"

#include <QList>

class QToolButton;
class TfrmMO;

// The tax rates tab "Ставки налога": for one municipality one row per functional group with its
// current and planned rate texts, edited in place or in the rate editor (edit mode), or shown
// beside what the objects of the chosen territory yield per group: tax potential, share, change,
// area and specific costs, with a footer of totals (browse mode). Two commands spread the rates:
// to the rate rows of other municipalities, and onto the objects themselves, whose own rates the
// tax potential of every tab is computed from.
class TfrmRates : public TTaxTab {
    Q_OBJECT
public:
    explicit TfrmRates(QWidget* parent = nullptr);
    ~TfrmRates() override;

    TfrmMO* frmMO = nullptr;
    QToolButton* tbFill = nullptr;
    QToolButton* tbFillObjects = nullptr;

    // --- the tab protocol ---
    void LoadTable() override;
    void FormShow() override;
    void IdleUpdate() override;
    void SetProjectKLADR(const QString& kladr) override;
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    void ReloadData();
    void UpdateTotals() override;

    void TerritoryChanged(const QString& code) override;
    void MOChanged(int moId);
    void GridEditButtonClick();

    void tbFillClick();
    void tbFillObjectsClick();

    // Writes the rate texts of every listed group to the same group of other municipalities: every
    // municipality (wholeRegion) or those given, in one transaction. False (after a message) when
    // nothing was written: an empty list, the restricted mode or a database error.
    bool FillRatesToMOs(bool wholeRegion, const QList<int>& moIds);
    // Spreads the rate texts of the municipalities onto their objects under the progress dialog,
    // and marks the other tabs changed when anything was written. False when the command failed
    // or was refused; a cancel or a No to a question ends it as it stands (true).
    bool ApplyRatesToMOs(const QList<int>& moIds);

protected:
    db::TDataSet* DataSet() const override;
    void ModeChanged() override;
    // The territory and the municipality chosen.
    QString ExportTerritory() const override;

private:
    void SetRateButtons(bool shown);
    // The municipality of the rates shown: the chosen one, else the first of the table.
    int RatesMunicipality() const;
};

extern TfrmRates* frmRates;
