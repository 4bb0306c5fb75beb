#pragma once

// The land program over a fixture database made for the tax-potential tabs (municipalities,
// settlements, tax rates): the program objects of LandTabFixture plus those tabs, on the data of
// TaxFixtureData.h, whose figures were worked out by hand.
#include "LandTabFixture.h"
#include "TaxFixtureData.h"

#include "common/dialogs/formDeletePoselsQuestion.h"
#include "common/dialogs/formFillRates.h"
#include "common/dialogs/formGraph.h"
#include "common/dialogs/formPosels2.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantGridModel.h"
#include "land/formMOs.h"
#include "land/formPosels.h"
#include "land/formRates.h"

#include <QToolButton>

class TaxFixture : public LandTabFixture {
public:
    // The program over a fresh copy of the tax fixture (or sql), every tab loaded.
    void start(const char* sql = kTaxFixtureSql) {
        LandTabFixture::start(sql);
        createTaxTabs();
    }

    // Plot 10, of use kind 28 (category 3, segment 16: streets and squares) in settlement 1,
    // which gets a rate row of that kind: its stored costs would pay 15000 and 30000, but such land
    // counts at a cost of 1 and pays ROUND(1 x 1.5 / 100) = 0 and ROUND(1 x 2 / 100) = 0. Its
    // stored specific costs, 20 and 300, lie outside those of the municipality's other plots (50
    // to 200, 60 to 200), and its 5000 m2 would weigh the averages down.
    void addStreetPlot() const {
        db::Connection c(path);
        c.exec("INSERT INTO Rates (VRIsID, MOsID, Rate, NewRate) VALUES (28, 1, 1.5, 2.0);"
               "INSERT INTO Parcels (ID, CadastralNo, CadastralNo2, Name, VRIsID, PoselsID, Area, SCCost, NewSCCost,"
               " Cost, NewCost, Payer) VALUES (10, '76:01:0000001:0010', '76:01:0000001:0010', 'Землепользование', 28,"
               " 1, 5000, 20, 300, 1000000, 1500000, 1)");
    }

protected:
    // The tax tabs, each docking itself into its sheet, loaded as after an opening (the region
    // chosen, no category).
    void createTaxTabs() {
        new TfrmMOs(WndMain);
        new TfrmPosels(WndMain);
        CreateSettlementPicker(WndMain);
        new TfrmDeletePoselsQuestion(false, WndMain);
        new TfrmRates(WndMain);
        frmGraph = new TfrmGraph(WndMain);
        frmFillRates = new TfrmFillRates(WndMain);
        for (TTaxTab* tab : {static_cast<TTaxTab*>(frmMOs), static_cast<TTaxTab*>(frmPosels),
                             static_cast<TTaxTab*>(frmRates)}) {
            tab->frmCategory->FillList();
            tab->ApplyProjectData(QStringLiteral("7600000000000"), -1);
            tab->LoadTable();
        }
    }
};

// The display texts of each listed row, joined by '|': the leading fields, then the value columns.
template <std::size_t N>
QStringList rowTexts(const db::TDataSet& ds, QStringList leading, const char* const (&values)[N]) {
    for (const char* field : values)
        leading << QString::fromLatin1(field);
    QStringList rows;
    for (int row = 0; row < ds.recordCount(); ++row) {
        QStringList cells;
        for (const QString& field : leading)
            cells << ds.displayTextAt(row, ds.fieldByName(field)->index());
        rows << cells.join(u'|');
    }
    return rows;
}

// The footer texts under the value columns, joined by '|'.
template <std::size_t N> QString footerTexts(TVantDBGrid* grid, const char* const (&values)[N]) {
    QStringList cells;
    for (const char* field : values)
        for (int col = 0; col < grid->GetColCount(); ++col)
            if (grid->Column(col).Field.FieldName == QLatin1String(field)) cells << grid->Footer.Cell(col, 0)->Text;
    return cells.join(u'|');
}

// The text the grid shows in the cell of a field's column on a data row (its display role).
inline QString gridText(TVantDBGrid* grid, int row, const QString& field) {
    for (int col = 0; col < grid->GetColCount(); ++col)
        if (grid->Column(col).Field.FieldName == field)
            return grid->Model()->index(row, col).data(Qt::DisplayRole).toString();
    return QStringLiteral("(no column %1)").arg(field);
}

inline void setBrowseMode(TTaxTab* tab, bool browse) {
    if (tab->IsEditMode() != browse) return;
    tab->tbEdit->setChecked(!browse);
    tab->tbEditClick();
}

// The sum of a levy column of the plots tab in view mode, over the plots it lists.
inline double plotsLevySum(const char* field) {
    if (frmParcels->IsEditMode()) {
        frmParcels->tbEdit->setChecked(false);
        frmParcels->tbEditClick();
    }
    db::TDataSet& ds = *dm->adsParcels;
    const int index = ds.fieldByName(QString::fromLatin1(field))->index();
    double sum = 0;
    for (int row = 0; row < ds.recordCount(); ++row)
        sum += ds.fieldValueAt(row, index).toDouble();
    return sum;
}
