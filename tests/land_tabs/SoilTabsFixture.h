#pragma once

// The land program of LandTabFixture.h with the cost indicators, soils of the region, land users
// and land users' soils tabs and the soil charts, on its fixture database plus the soil rows
// below.
#include "LandTabFixture.h"

#include "common/dialogs/formFilter.h"
#include "common/dialogs/formFind.h"
#include "common/dialogs/formTableView.h"
#include "land/formDictionary.h"
#include "land/formRegPochvy.h"
#include "land/formWhatDistrictToExcel.h"
#include "land/formWhatZPToExcel.h"
#include "land/formZPGraph.h"
#include "land/formZorPochvy.h"
#include "land/formZors.h"

#include <string>

// Land users (district 001: "Первый р-н", 002: "Второй р-н"):
//   1 Колхоз   001  plot 1 (Parcels.ZorID)   soils 1, 2, 3
//   2 Артель   001  plot 3 (a Type1 row)     soil 4
//   3 Совхоз   002  plot 2 (Parcels.ZorID)   soil 5
//   4 Пустой   002  no plot                  soil 6
//   5 Ничей    no code                       soil 8
//   6 Бригада  001  no plot, no soils
// Soils of the region (the template's classifier rows: type, suitability, additional signs):
//   1 A1  type 2 "Дерново-подзолистые" (needs liming)  suitability 1  sign 1 = 1 "Слабосмытые"
//   2 B2  type 17 "Торфяно-болотные" (needs liming)    suitability 2  sign 3 = 14 "Осушенные"
//   3 C3  type 3 "Дерновые"                            no suitability sign 6 = 14 "Осушенные"
//   4 D4  type 8 "Черноземы типичные"                  suitability 3  sign 1 = 2 "Среднесмытые"
// Suitability 1 "Пригодные под пашню", 2 "Пригодные под многолетние насаждения", 3 "Пригодные под
// сенокосы".
// Land users' soils: id  land user  soil  agro sub-zone  area  calc. suitability  specific cost
//   1  1  A1  1  10.4  1     1000.5
//   2  1  B2  1   5.5  2     2000
//   3  1  C3  1   2.5  NULL  1000.5
//   4  2  A1  2   3.5  3     1500
//   5  3  D4  3   7.0  5     3000
//   6  4  B2  3   1.5  1     2000
//   7  -  A1  1   4.0  1      100   (no land user: under no address)
//   8  5  A1  1   2.0  1      100   (a land user without a code: under no address)
inline const char* const kSoilTabsFixtureSql =
    "INSERT INTO Zors (ID, Name, KLADR) VALUES (4, 'Пустой', '7600200000100'), (5, 'Ничей', NULL),"
    " (6, 'Бригада', '7600100000100');"
    "INSERT INTO Type1 (ParcelID, ZorID) VALUES (3, 2);"
    "INSERT INTO RegPochvy (ID, Code, Description, PochvaID, LitologyID, PriznakPrigodnID, PriznID1, PriznID3,"
    " PriznID6, PercentGl) VALUES"
    " (1, 'A1', 'первая', 2, 1, 1, 1, NULL, NULL, 10), (2, 'B2', 'вторая', 17, 2, 2, NULL, 14, NULL, 20),"
    " (3, 'C3', 'третья', 3, 1, NULL, NULL, NULL, 14, 30), (4, 'D4', 'четвертая', 8, 3, 3, 2, NULL, NULL, 40);"
    "INSERT INTO ZorPochvy (ID, ZorID, RegPochvaID, AgroZoneNo, Area, CalcPrigodn, SCCost, ZOR) VALUES"
    " (1, 1, 1, 1, 10.4, 1, 1000.5, 1), (2, 1, 2, 1, 5.5, 2, 2000, 1), (3, 1, 3, 1, 2.5, NULL, 1000.5, 2),"
    " (4, 2, 1, 2, 3.5, 3, 1500, 1), (5, 3, 4, 3, 7.0, 5, 3000, 1), (6, 4, 2, 3, 1.5, 1, 2000, 1),"
    " (7, NULL, 1, 1, 4.0, 1, 100, 1), (8, 5, 1, 1, 2.0, 1, 100, 1);";

class SoilTabsFixture : public LandTabFixture {
public:
    void start() {
        const std::string sql = std::string(kLandTabFixtureSql) + kSoilTabsFixtureSql;
        LandTabFixture::start(sql.c_str());
        frmFind = new TfrmFind(WndMain);
        frmFilter = new TfrmFilter(WndMain);
        frmTableView = new TfrmTableView(WndMain);
        new TfrmRegPochvy(WndMain);
        new TfrmZors(WndMain);
        new TfrmZorPochvy(WndMain);
        new TfrmDictionary(WndMain);
        frmZPGraph = new TfrmZPGraph(WndMain);
        frmWhatDistrictToExcel = new TfrmWhatDistrictToExcel(WndMain);
        frmWhatZPToExcel = new TfrmWhatZPToExcel(WndMain);
        frmDictionary->frmCategory->FillList();
        for (TTabForm* tab : {static_cast<TTabForm*>(frmRegPochvy), static_cast<TTabForm*>(frmZors),
                              static_cast<TTabForm*>(frmZorPochvy), static_cast<TTabForm*>(frmDictionary)})
            tab->LoadTable();
    }

    void stop() {
        frmFind = nullptr;
        frmFilter = nullptr;
        frmTableView = nullptr;
        frmWhatDistrictToExcel = nullptr;
        frmWhatZPToExcel = nullptr;
        LandTabFixture::stop();
    }

    // The ids a dataset lists, in its order.
    static QList<qint64> idsOf(const db::TDataSet& ds) {
        QList<qint64> list;
        const int index = ds.fieldByName(QStringLiteral("ID"))->index();
        for (int row = 0; row < ds.recordCount(); ++row)
            list << ds.fieldValueAt(row, index).toLongLong();
        return list;
    }
    static QList<qint64> sortedIdsOf(const db::TDataSet& ds) {
        QList<qint64> list = idsOf(ds);
        std::sort(list.begin(), list.end());
        return list;
    }

    // Chooses an address as the user would in the tab's frame.
    static void chooseAddress(TfrmKLADR* frame, const QString& code) {
        frame->SetKLADR(code);
        frame->OnChange(frame, code, frame->GetAddress());
    }
};
