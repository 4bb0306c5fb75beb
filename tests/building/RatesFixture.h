#pragma once

#include "BuildingFixture.h"

#include "building/DataMode.h"
#include "building/FunctionData.h"
#include "common/db/Connection.h"
#include "tests/fixtures/AdministratorSession.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

// A small building project for the tax rates tab, whose figures were worked out by hand.
//
// Region 50, LenCost 4, LenSbor 0, LenSCCost 4. Municipality A: settlements S1 (5000100100000)
// and S2 (5000100000100); B: S3 (5000200100000) and S4 (5000200200000, no objects).
// Rates of A: group 3 "КС: 0,2-500000; 0,4" / "0,3", group 6 "1" / "ПЛ: 1-100; 2"; of B: group
// 3 "0,5" / "0,5". Objects (cost, specific cost, area, planned cost, planned specific cost):
//   o1 S1 g3  500000 5000 100  600000 6000          rate 0.4 (a cost at the bound: the higher band)
//      levy 2000, planned 0.3: 1800
//   o2 S1 g3    1250   25  50    1250   25          rate 0.2: 2.5 -> 2 (a half to even), planned 3.75 -> 4
//   o3 S1 g3  100000 2000  50  100000 2000 no payer levies 0
//   o4 S2 g3  300000 1000 300  360000 1200 deduction 50 m2: taxed 250000 x 0.2 % = 500, planned
//      300000 x 0.3 % = 900
//   o5 S1 g6 1000000 10000 100 1000000 10000         rate 1: 10000, planned by area 100 -> 2: 20000
//   o6 S3 g3  200000 2000 100  200000 2000          B: 1000 and 1000
//   o7 S1 g0  100000 1000 100  100000 1000          group 0: no rate row, never summed
//   o8 --  g3 100000 1000 100  100000 1000 rates 0.5 / 1 kept: 500 and 1000, only without a
//      municipality
// Municipality A, group 3: levy 2000+2+0+500 = 2502, planned 1800+4+0+900 = 2704, change 202,
// ratio 1.0807, area 500, minimum 25, maximum 5000 (planned 6000), average (100x5000 + 50x25 +
// 50x2000 + 300x1000) / 500 = 1802.5 (planned 2122.5); group 6: 10000, 20000, 10000, 2, area 100.
// Footer: 12502, 22704, 10202, 22704/12502 = 1.82, area 600, minimum 25, average (500x1802.5 +
// 100x10000) / 600 = 3168.75 (planned 3435.4167), maximum 10000. Shares of A: 2502/12502 =
// 20.01 %, 79.99 %. Without a municipality: group 3 adds o6 and o8: 4002 and 4704.
struct RatesFixture {
    int a = 0; // municipality A
    int b = 0; // municipality B
};

inline void SetRateTexts(db::Connection& db, int mo, int group, const QString& rate, const QString& newRate) {
    db.execute(QStringLiteral("UPDATE Rates SET Rate = ?, NewRate = ? WHERE MOsID = ? AND VRIsNo = ?"),
               {rate, newRate, mo, group});
}

// Objects start with the rates 0.5 and 1, which spreading replaces where a band reaches them.
inline void AddFixtureObject(db::Connection& db, const QVariant& kladr, int group, double cost, double scCost,
                             double area, double newCost, double newSCCost, int payer = 1, double deduction = 0) {
    db.execute(QStringLiteral("INSERT INTO Buildings (CadastralNo, KLADR, VRIsNo, Cost, SCCost, Area, NewCost, "
                              "NewSCCost, Payer, Deduction, Rate, NewRate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "0.5, 1)"),
               {QStringLiteral("50:01:0000000:%1").arg(group), kladr, group, cost, scCost, area, newCost, newSCCost,
                payer, deduction});
}

// Writes the project described above into a fresh copy of the template.
inline RatesFixture BuildRatesFixture(db::Connection& db) {
    RatesFixture f;
    db.execute(QStringLiteral("UPDATE ProjectData SET KLADR = '5000000000000'"));
    db.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES ('А-поселение')"));
    f.a = int(db.lastInsertId());
    db.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES ('Б-поселение')"));
    f.b = int(db.lastInsertId());
    for (int mo : {f.a, f.b})
        db.execute(QStringLiteral("INSERT INTO Rates (VRIsNo, MOsID, Rate, NewRate) SELECT \"No\", ?, Rate, NewRate "
                                  "FROM VRIs WHERE \"No\" <> 0"),
                   {mo});
    const QList<QPair<QString, int>> settlements{
        {"5000100100000", f.a}, {"5000100000100", f.a}, {"5000200100000", f.b}, {"5000200200000", f.b}};
    for (const auto& [code, mo] : settlements)
        db.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, ?)"), {mo, code});
    SetRateTexts(db, f.a, 3, QStringLiteral("КС: 0,2-500000; 0,4"), QStringLiteral("0,3"));
    SetRateTexts(db, f.a, 6, QStringLiteral("1"), QStringLiteral("ПЛ: 1-100; 2"));
    SetRateTexts(db, f.b, 3, QStringLiteral("0,5"), QStringLiteral("0,5"));
    AddFixtureObject(db, "5000100100000", 3, 500000, 5000, 100, 600000, 6000);
    AddFixtureObject(db, "5000100100000", 3, 1250, 25, 50, 1250, 25);
    AddFixtureObject(db, "5000100100000", 3, 100000, 2000, 50, 100000, 2000, 0);
    AddFixtureObject(db, "5000100000100", 3, 300000, 1000, 300, 360000, 1200, 1, 50);
    AddFixtureObject(db, "5000100100000", 6, 1000000, 10000, 100, 1000000, 10000);
    AddFixtureObject(db, "5000200100000", 3, 200000, 2000, 100, 200000, 2000);
    AddFixtureObject(db, "5000100100000", 0, 100000, 1000, 100, 100000, 1000);
    AddFixtureObject(db, QVariant(), 3, 100000, 1000, 100, 100000, 1000);
    return f;
}

// Municipality В (5000300100000) holds one object of group 0 (cost 100 000, specific cost 1000,
// area 100): it is listed with empty sums, and its object counts nowhere. With it the
// municipalities tab shows, after spreading A's and B's rates:
//   A  12502  22704  change 10202  ratio 1.82  area 600  5 objects  min 25  avg 3168.75
//      (planned 3435.4167)  max 10000
//   B   1000   1000  change 0      ratio 1.00  area 100  1 object   min, avg, max 2000
//   В   empty
// Footer: 13502, 23704, 10202, 23704/13502 = 1.76, area 700, 6 objects, minimum 25, maximum
// 10000; the averages weight each row's unrounded average by its area: (600 x 3168.75 + 100 x
// 2000) / 700 = 3001.7857 and (600 x 3435.41666.. + 100 x 2000) / 700 = 3230.3571 (the rounded
// row average 3435.4167 would give 3230.3572).
inline int AddMunicipalityWithoutSums(db::Connection& db) {
    db.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES ('В-поселение')"));
    const int id = int(db.lastInsertId());
    db.execute(QStringLiteral("INSERT INTO Rates (VRIsNo, MOsID, Rate, NewRate) SELECT \"No\", ?, Rate, NewRate "
                              "FROM VRIs WHERE \"No\" <> 0"),
               {id});
    db.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '5000300100000')"), {id});
    AddFixtureObject(db, "5000300100000", 0, 100000, 1000, 100, 100000, 1000);
    return id;
}

// The project above in a fresh copy of the template, opened by a data module that is the global
// dm while it lives, with the project's display formats.
struct RatesProject {
    QString path;
    RatesFixture ids;
    std::unique_ptr<Tdm> module;
};

inline RatesProject OpenRatesProject(const QTemporaryDir& dir) {
    RatesProject p;
    p.path = CopyBuildingTemplate(dir);
    {
        db::Connection db(p.path);
        p.ids = BuildRatesFixture(db);
    }
    p.module = std::make_unique<Tdm>();
    SettleAdministratorAtEachOpening(*p.module);
    dm = p.module.get();
    if (!p.module->OpenDatabase(p.path, true)) qFatal("cannot open the rates project");
    p.module->SetDisplayFormats();
    return p;
}

// Two municipalities of the sample region 76 for a project made by the program itself:
// A holds settlement 7600100000100, B 7600200100000. Group 3 rates: A 0,4 / 0,3, B 0,5 / 0,5.
// Objects start with the rates 0,5 / 1:
//   1 in A, cost 500 000, planned 600 000: spread 0,4 / 0,3, levies 2000 / 1800
//   2 in B, cost 200 000, planned 200 000: spread 0,5 / 0,5, levies 1000 / 1000
// Returns A's id.
inline int AddSampleRegionRates(db::Connection& db) {
    QList<int> ids;
    for (const QString& name : {QStringLiteral("А-поселение"), QStringLiteral("Б-поселение")}) {
        db.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES (?)"), {name});
        ids << int(db.lastInsertId());
        CopyRatesToMO(ids.last(), db); // the groups' maximum rates, as a new municipality gets them
    }
    db.execute(
        QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '7600100000100'), (?, '7600200100000')"),
        {ids[0], ids[1]});
    SetRateTexts(db, ids[0], 3, QStringLiteral("0,4"), QStringLiteral("0,3"));
    SetRateTexts(db, ids[1], 3, QStringLiteral("0,5"), QStringLiteral("0,5"));
    AddFixtureObject(db, "7600100000100", 3, 500000, 5000, 100, 600000, 6000);
    AddFixtureObject(db, "7600200100000", 3, 200000, 2000, 100, 200000, 2000);
    return ids[0];
}
