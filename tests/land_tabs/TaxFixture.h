#pragma once

// The land program over a fixture database made for the tax-potential tabs (municipalities,
// settlements, tax rates): the program objects of LandTabFixture plus those tabs, on the data of
// TaxFixtureData.h, whose figures were worked out by hand.
#include "LandTabFixture.h"
#include "TaxFixtureData.h"

#include "common/dialogs/formGraph.h"
#include "land/formDeletePoselsQuestion.h"
#include "land/formMOs.h"
#include "land/formPosels.h"
#include "land/formPosels2.h"

class TaxFixture : public LandTabFixture {
public:
    // The program over a fresh copy of the tax fixture (or sql), every tab loaded.
    void start(const char* sql = kTaxFixtureSql) {
        LandTabFixture::start(sql);
        createTaxTabs();
    }

protected:
    // The tax tabs, each docking itself into its sheet, loaded as after an opening (the region
    // chosen, no category).
    void createTaxTabs() {
        new TfrmMOs(WndMain);
        new TfrmPosels(WndMain);
        new TfrmPosels2(WndMain);
        new TfrmDeletePoselsQuestion(WndMain);
        frmGraph = new TfrmGraph(WndMain);
        for (TTaxTab* tab : {static_cast<TTaxTab*>(frmMOs), static_cast<TTaxTab*>(frmPosels)}) {
            tab->frmCategory->FillList();
            tab->ApplyProjectData(QStringLiteral("7600000000000"), -1);
            tab->LoadTable();
        }
    }
};
