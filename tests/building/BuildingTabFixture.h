#pragma once

// A building program of the real objects for the objects tab tests: the data module, the main
// window, the region tree over a small region and the objects tab with its card and deduction
// dialog, on a fixture database of a few objects whose tax figures were worked out by hand.
#include "BuildingFixture.h"

#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildingCard.h"
#include "building/formBuildings.h"
#include "building/formDeduction.h"
#include "common/dialogs/formFilter.h"
#include "common/dialogs/formFind.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/formProgress.h"
#include "tests/fixtures/AdministratorSession.h"
#include "tests/fixtures/TabFixture.h"

#include <QTabWidget>
#include <QTest>

// Region 76. Municipality 1 "Город" holds settlement 7600100000100 (district 001), municipality 2
// "Район" settlement 7600200000200 (district 002). The rates are already spread onto the objects.
// The deductions are those the deduction dialog gives (10 m2 rooms, 20 flats, 50 houses), written
// by the fixture; the deduction tests clear them and let the dialog write them again.
//
// Sbor = (Cost - Deduction x SCCost) x Rate / 100 when Payer and that taxed cost is above 0.
//
// id settl purpose     Cost       SCCost  Rate Ded NewCost    NewSCCost NewRate | Sbor   NewSbor ChangeRub ChangeCost
// 1  001   Комната     1 000 000  20 000  0.3  10  1 500 000  30 000    0.5     | 2400   6000    3600      1.5
// 2  002   Квартира    2 000 000  50 000  0.1  20  2 000 000  50 000    0.2     | 1000   2000    1000      1
// 3  001   Жилой дом     500 000  20 000  0.1  50  3 000 000  20 000    0.1     | 0      2000    2000      6
//          (the deduction, 1 000 000, exceeds the current cost only)
// 4  002   Жилой дом     400 000  10 000  1    50    600 000  15 000    1       | 0      0       0         1.5
//          (the deduction exceeds both costs)
// 5  001   Склад       1 000 000   1 000  2     0  1 000 000   1 000    2       | non-payer: 0, 0, 0     1
// 6  002   Гараж               0       0  2     0    100 000   1 000    2       | 0      2000    2000      (1E-20)
// 7  001   Магазин       123 450   1 000  1     0    123 450   1 000    1       | 1234.5 1234.5  0         1
//          (an exact half of a rouble: the grid shows the value rounded by its format)
inline const char* const kBuildingTabFixtureSql =
    "UPDATE ProjectData SET KLADR = '7600000000000';"
    "INSERT INTO MOs (ID, Name) VALUES (1, 'Город'), (2, 'Район');"
    "INSERT INTO Posels (MOsID, KLADR) VALUES (1, '7600100000100'), (2, '7600200000200');"
    "INSERT INTO Podgrups (PodgrNo, PodgrName) VALUES (150, 'Гаражи'), (201, 'Комнаты'), (202, 'Квартиры'),"
    " (299, 'Прочее жильё'), (300, 'Дома'), (301, 'Жилые дома');"
    "INSERT INTO Buildings (ID, CadastralNo, CadastralNo2, ObjectTypeID, VRIsNo, PodgrNo, Area, Assignation,"
    " KLADR, Cost, SCCost, Rate, Deduction, NewCost, NewSCCost, NewRate, Payer, Wall) VALUES"
    " (1, '76:01:0000001:0001', '76:01:0000001:0001', 4, 2, 201, 50, 'Комната', '7600100000100',"
    "  1000000, 20000, 0.3, 10, 1500000, 30000, 0.5, 1, 'Кирпичные'),"
    " (2, '76:02:0000001:0002', '76:02:0000001:0002', 4, 2, 202, 40, 'Квартира', '7600200000200',"
    "  2000000, 50000, 0.1, 20, 2000000, 50000, 0.2, 1, NULL),"
    " (3, '76:01:0000001:0003', '76:01:0000001:0003', 3, 3, 301, 120, 'Жилой дом', '7600100000100',"
    "  500000, 20000, 0.1, 50, 3000000, 20000, 0.1, 1, NULL),"
    " (4, '76:02:0000001:0004', '76:02:0000001:0004', 3, 3, NULL, 100, 'Жилой дом', '7600200000200',"
    "  400000, 10000, 1, 50, 600000, 15000, 1, 1, NULL),"
    " (5, '76:01:0000001:0005', '76:01:0000001:0005', 3, 5, NULL, 1000, 'Склад', '7600100000100',"
    "  1000000, 1000, 2, 0, 1000000, 1000, 2, 0, NULL),"
    " (6, '76:02:0000001:0006', '76:02:0000001:0006', 3, 5, NULL, 100, 'Гараж', '7600200000200',"
    "  0, 0, 2, 0, 100000, 1000, 2, 1, NULL),"
    " (7, '76:01:0000001:0007', '76:01:0000001:0007', 3, 5, NULL, 123.45, 'Магазин', '7600100000100',"
    "  123450, 1000, 1, 0, 123450, 1000, 1, 1, NULL);";

class BuildingTabFixture : public TabFixture {
public:
    // Creates the program's objects over a fresh copy of the template filled by sql.
    void start(const char* sql = kBuildingTabFixtureSql) {
        createProject(QStringLiteral(BUILDING_TEMPLATE_DB), QStringLiteral("objects%1.oks"), sql);
        dm = new Tdm;
        SettleAdministratorAtEachOpening(*dm);
        WndMain = new TWndMain;
        frmTreeKLADR = new TfrmTreeKLADR(WndMain);
        QObject::connect(frmTreeKLADR, &TfrmTreeKLADR::TreeBuilt, dm, &Tdm::SetRegionTree);
        frmTreeKLADR->BuildTree(std::vector<KladrEntry>{{"Ярославская обл", "7600000000000", {}, {}, "0"},
                                                        {"Первый р-н", "7600100000000", {}, {}, "0"},
                                                        {"Город А г", "7600100000100", {}, {}, "0"},
                                                        {"Второй р-н", "7600200000000", {}, {}, "0"},
                                                        {"Высоково д", "7600200000200", {}, {}, "0"}});
        frmProgress = new TfrmProgress(WndMain, TfrmProgress::ButtonCaption::Stop);
        frmFilter = new TfrmFilter(WndMain);
        frmFind = new TfrmFind(WndMain, TfrmFind::RunStop::ByButton);
        new TfrmBuildings(WndMain);
        frmBuildingCard = new TfrmBuildingCard(WndMain);
        frmDeduction = new TfrmDeduction(WndMain);
        QVERIFY(dm->OpenDatabase(path, true));
        frmBuildings->ApplyProjectData(QStringLiteral("7600000000000"), -1);
        frmBuildings->LoadTable();
        WndMain->PageControl->setCurrentWidget(WndMain->tsBuildings);
        WndMain->WindowEnabled = true;
        WndMain->centralWidget()->setEnabled(true);
    }

    void stop() {
        delete WndMain; // the forms and dialogs go with it
        WndMain = nullptr;
        frmTreeKLADR = nullptr;
        frmProgress = nullptr;
        frmFilter = nullptr;
        frmFind = nullptr;
        frmBuildingCard = nullptr;
        frmDeduction = nullptr;
        delete dm;
        dm = nullptr;
        boxes.reset();
    }

    db::TDataSet& objects() const { return *dm->adsBuildings; }
    TfrmBuildings* tab() const { return frmBuildings; }

protected:
    db::TDataSet& listed() const override { return objects(); }
};
