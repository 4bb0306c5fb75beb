/*
 * Fills a generated building project with random objects and banded rate texts.
 * GenerateBuildingDatabase makes the project first; a connection of its own then does the rest in
 * one transaction, so rates, rows and rebuilt indexes are committed together. The settlement codes
 * are read back from the project, because the objects draw their KLADR from them.
 */
#include "bench/BuildingRegion.h"

#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

#include <random>
#include <vector>

namespace bench {

GeneratedRegion GenerateBuildingObjectsDatabase(const QString& path, const RegionParameters& params) {
    GeneratedRegion out = GenerateBuildingDatabase(path, params);
    db::Connection conn(path);
    db::Transaction tr(conn);
    QStringList codes;
    {
        // The order fixes each code's position, so the same random index picks the same settlement
        // on every run.
        db::Statement st(conn, QStringLiteral("SELECT KLADR FROM Posels ORDER BY KLADR"));
        while (st.step())
            codes << st.columnText(0);
    }
    // Odd groups band the current rate on cost and the planned one on area, even groups the other
    // way round.
    conn.execute(QStringLiteral("UPDATE Rates SET "
                                "Rate = CASE WHEN VRIsNo % 2 = 1 THEN 'КС: 0,1-300000; 0,3-1000000; 0,5' "
                                "ELSE 'ПЛ: 0,1-100; 0,2-1000; 0,3' END, "
                                "NewRate = CASE WHEN VRIsNo % 2 = 1 THEN 'ПЛ: 0,2-500; 0,4' "
                                "ELSE 'КС: 0,2-500000; 0,4' END"));

    QStringList indexSql;
    {
        // Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY constraints have no sql text
        // and cannot be dropped, so they are left out.
        db::Statement idx(conn, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                                               "tbl_name = 'Buildings' AND sql IS NOT NULL"));
        QStringList names;
        while (idx.step()) {
            names << idx.columnText(0);
            indexSql << idx.columnText(1);
        }
        // Dropping waits until the names are gathered, so that the schema does not change under
        // the running query.
        for (const QString& name : names)
            conn.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
    }
    db::Statement ins(conn, QStringLiteral("INSERT INTO Buildings(CadastralNo, CadastralNo2, KLADR, VRIsNo, "
                                           "ObjectTypeID, Area, SCCost, Cost, NewSCCost, NewCost, Payer, Deduction, "
                                           "Rate, NewRate) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, 0, 0, 0)"));
    std::mt19937 random(params.seed);
    std::uniform_int_distribution<int> settlement(0, int(codes.size()) - 1);
    std::uniform_int_distribution<int> group(1, 13);
    // The median of a lognormal is e to its first parameter: about 90 for the area and 13360 for
    // the specific cost.
    std::lognormal_distribution<double> area(4.5, 1.0);
    std::lognormal_distribution<double> scCost(9.5, 0.6);
    for (qint64 i = 0; i < params.plots; ++i) {
        const QString no = ObjectCadastralNo(params, i);
        const double a = std::round(area(random) * 10) / 10;
        const double sc = std::round(scCost(random) * 100) / 100;
        const double newSc = std::round(sc * 1.2 * 100) / 100;
        ins.reset();
        // Braces evaluate from left to right, so the settlement is drawn before the group and the
        // random sequence stays fixed. The last value, Payer, is 0 for objects 0, 9, 18 and so on,
        // otherwise 1.
        ins.bindAll({no, no, codes.at(settlement(random)), group(random), a, sc, a * sc, newSc, a * newSc,
                     qint64(i % 9 != 0)});
        ins.exec();
    }
    out.plots = params.plots;
    // Building each index once over the finished rows costs less than updating it at every insert.
    for (const QString& sql : indexSql)
        conn.exec(sql);
    tr.commit();
    return out;
}

} // namespace bench
