#pragma once

// A land program of the real objects for the tab tests: the data module, the main window, the
// region tree over a small region and the plots and maximum rates tabs, on a fixture database of
// a few plots whose tax figures were worked out by hand (below).
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/formProgress.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/formMaxRates.h"
#include "land/formParcelCard.h"
#include "land/formParcels.h"
#include "land/formVRI.h"
#include "land/frameCategory.h"
#include "tests/fixtures/AdministratorSession.h"
#include "tests/fixtures/TabFixture.h"

#include <QTabWidget>
#include <QTest>

// Region 76. Municipality 1 "Город" holds settlement 1 (district 001), municipality 2 "Район"
// settlement 2 (district 002). Rates of use kind 15 (category 3, segment 3): 1.5 / 2.0 in
// municipality 1 and 0.3 / 0.5 in municipality 2; use kind 28 (segment 16): 1.5 / 1.5 in
// municipality 1. Decimals: costs 2, rates 2, levies 0.
//
// plot  name                      use kind  settl.  Cost       NewCost    Payer  view: PRate PSbor PNewSbor ChangeRub
// 1     Землепользование          15        1       1 000 000  1 500 000  1      1.5   15000  30000  15000
// 2     Землепользование          15        2       2 000 000  2 000 000  1      0.3    6000  10000   4000
// 3     Землепользование          28 (16)   1         500 000    500 000  1      1.5   (cost 1: levies round to 0)
// 4     Единое землепользование   15        1       1 000 000  1 000 000  1      1.5   15000  20000   5000
// 5     Обособленный участок      15        1       1 000 000  1 000 000  0      1.5   -      -      -
// 6     (no use kind)             -         1         100 000    100 000  1      -     -      -      -
// 7     Землепользование          2 (cat 1) 2         300 000    300 000  1      -     -      -      -
inline const char* const kLandTabFixtureSql =
    "UPDATE ProjectData SET KLADR = '7600000000000', LenSCCost = 2, LenCost = 2, LenRate = 2, LenSbor = 0;"
    "INSERT INTO MOs (ID, Name) VALUES (1, 'Город'), (2, 'Район');"
    "INSERT INTO Posels (ID, MOsID, KLADR) VALUES (1, 1, '7600100000100'), (2, 2, '7600200000100');"
    "INSERT INTO Rates (VRIsID, MOsID, Rate, NewRate) VALUES (15, 1, 1.5, 2.0), (15, 2, 0.3, 0.5),"
    " (28, 1, 1.5, 1.5);"
    "INSERT INTO Zors (ID, Name, KLADR) VALUES (1, 'Колхоз', '7600100000100'), (2, 'Артель', '7600100000100'),"
    " (3, 'Совхоз', '7600200000100');"
    "INSERT INTO Parcels (ID, CadastralNo, CadastralNo2, Name, VRIsID, PoselsID, Area, SCCost, NewSCCost, Cost,"
    " NewCost, Payer, Note, ZorID) VALUES"
    " (1, '76:01:0000001:0001', '76:01:0000001:0001', 'Землепользование', 15, 1, 10000, 100, 150, 1000000,"
    " 1500000, 1, 'первый', 1),"
    " (2, '76:02:0000001:0002', '76:02:0000001:0002', 'Землепользование', 15, 2, 10000, 200, 200, 2000000,"
    " 2000000, 1, NULL, 3),"
    " (3, '76:01:0000001:0003', '76:01:0000001:0003', 'Землепользование', 28, 1, 5000, 100, 100, 500000,"
    " 500000, 1, NULL, NULL),"
    " (4, '76:01:0000001:0004', '76:01:0000001:0004', 'Единое землепользование', 15, 1, 10000, 100, 100,"
    " 1000000, 1000000, 1, NULL, NULL),"
    " (5, '76:01:0000001:0005', '76:01:0000001:0005', 'Обособленный участок', 15, 1, 10000, 100, 100, 1000000,"
    " 1000000, 0, NULL, NULL),"
    " (6, '76:01:0000001:0006', '76:01:0000001:0006', NULL, NULL, 1, 1000, 100, 100, 100000, 100000, 1, NULL,"
    " NULL),"
    " (7, '76:02:0000001:0007', '76:02:0000001:0007', 'Землепользование', 2, 2, 3000, 100, 100, 300000, 300000,"
    " 1, NULL, NULL);";

class LandTabFixture : public TabFixture {
public:
    // Creates the program's objects over a fresh copy of the template filled by sql.
    void start(const char* sql = kLandTabFixtureSql) {
        createProject(QStringLiteral(LAND_TEMPLATE_DB), QStringLiteral("plots%1.mds"), sql);
        NoEdZem = false;
        NoObosUch = false;
        dm = new Tdm;
        SettleAdministratorAtEachOpening(*dm);
        WndMain = new TWndMain;
        frmTreeKLADR = new TfrmTreeKLADR(WndMain);
        frmTreeKLADR->BuildTree(std::vector<KladrEntry>{{"Ярославская обл", "7600000000000", {}, {}, "0"},
                                                        {"Первый р-н", "7600100000000", {}, {}, "0"},
                                                        {"Второй р-н", "7600200000000", {}, {}, "0"}});
        frmProgress = new TfrmProgress(WndMain);
        new TfrmParcels(WndMain);
        new TfrmMaxRates(WndMain);
        frmParcelCard = new TfrmParcelCard(WndMain);
        frmVRI = new TfrmVRI(WndMain);
        QVERIFY(dm->OpenDatabase(path, true));
        dm->SetDisplayFormats();
        frmParcels->frmCategory->FillList();
        frmParcels->frmCategory->AddItem(QStringLiteral("Все категории"), -1);
        frmParcels->ApplyProjectData(QStringLiteral("7600000000000"), -1);
        frmMaxRates->frmCategory->FillList();
        frmMaxRates->ApplyProjectData(QString(), 3);
        frmParcels->LoadTable();
        frmMaxRates->LoadTable();
        WndMain->PageControl->setCurrentWidget(WndMain->tsParcels);
        // As after the login step.
        WndMain->WindowEnabled = true;
        WndMain->centralWidget()->setEnabled(true);
    }

    void stop() {
        delete WndMain; // the forms and dialogs go with it
        WndMain = nullptr;
        frmTreeKLADR = nullptr;
        frmProgress = nullptr;
        frmParcelCard = nullptr;
        frmVRI = nullptr;
        delete dm;
        dm = nullptr;
        boxes.reset();
    }

    db::TDataSet& plots() const { return *dm->adsParcels; }

protected:
    db::TDataSet& listed() const override { return plots(); }
};
