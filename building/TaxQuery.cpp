#include "building/TaxQuery.h"

#include "common/core/Kladr.h"
#include "common/db/KladrCondition.h"

#include <QStringList>

namespace {

// The levy of an object from one pair of its columns (Cost/SCCost/Rate or the planned ones); its
// two placeholders take LenCost, then LenSbor.
QString levy(const QString& cost, const QString& scCost, const QString& rate) {
    const QString taxed = QStringLiteral("(b.%1 - b.Deduction * b.%2)").arg(cost, scCost);
    return QStringLiteral(
               "SUM(CASE WHEN b.Payer <> 0 AND %1 > 0 THEN ROUND(ROUND(%1, ?) * b.%2 / 100.0, ?) ELSE 0 END)")
        .arg(taxed, rate);
}

// " AND " and the territory condition on a code column, its values added to params.
QString andTerritory(const QString& column, const QString& kladr, QVariantList& params) {
    const SqlText territory = TerritoryCondition(column, kladr);
    params << territory.params;
    return territory.sql.isEmpty() ? QString() : QStringLiteral(" AND ") + territory.sql;
}

} // namespace

SqlText TerritoryCondition(const QString& column, const QString& kladr) {
    // A mask of three characters or fewer is a whole region (or nothing): no condition.
    if (KLADRToLikeMask(kladr).size() <= 3) return {};
    const db::SqlCondition c = db::KLADRCondition(column, kladr);
    return {c.sql, c.params};
}

SqlText ObjectSumsQuery(const QString& key, const ObjectSumsOptions& o) {
    SqlText q;
    // First one row per settlement code and group, then those rows rolled up by the key. The
    // objects are read straight through the table (the unary + keeps the group index out) and
    // their few sums sorted: following an index over the whole table visits its pages in random
    // order, twice as slow. A territory still narrows the reading through the code index. An
    // average over the objects of a key is the sum of area times specific cost over the sum of
    // their area.
    q.params = {o.lenCost, o.lenSbor, o.lenCost, o.lenSbor, o.lenSCCost, o.lenSCCost};
    const QString inner =
        QStringLiteral("SELECT b.KLADR AS KLADR, b.VRIsNo AS VRIsNo, ") +
        levy(QStringLiteral("Cost"), QStringLiteral("SCCost"), QStringLiteral("Rate")) +
        QStringLiteral(" AS Sbor, ") +
        levy(QStringLiteral("NewCost"), QStringLiteral("NewSCCost"), QStringLiteral("NewRate")) +
        QStringLiteral(
            " AS NewSbor,"
            " MIN(CASE WHEN b.SCCost > 0 THEN b.SCCost ELSE 1E30 END) AS FMinSCCost,"
            " MAX(b.SCCost) AS MaxSCCost,"
            " SUM(b.Area * ROUND(b.SCCost, ?)) AS AreaSCCost,"
            " MIN(CASE WHEN b.NewSCCost > 0 THEN b.NewSCCost ELSE 1E30 END) AS FMinNewSCCost,"
            " MAX(b.NewSCCost) AS MaxNewSCCost, SUM(b.Area * ROUND(b.NewSCCost, ?)) AS AreaNewSCCost,"
            " SUM(b.Area) AS Area, COUNT(b.ID) AS CountBuildings"
            " FROM Buildings AS b WHERE +b.VRIsNo > 0") +
        andTerritory(QStringLiteral("b.KLADR"), o.kladr, q.params) +
        QStringLiteral(" GROUP BY +b.KLADR, b.VRIsNo");
    QString where = andTerritory(QStringLiteral("p.KLADR"), o.kladr, q.params);
    if (o.moId > 0) {
        where += QStringLiteral(" AND p.MOsID = ?");
        q.params << o.moId;
    }
    const auto average = [](const char* weighted) {
        return QStringLiteral("CASE WHEN SUM(g.Area) > 0 THEN SUM(g.%1) / SUM(g.Area) ELSE 0 END")
            .arg(QLatin1String(weighted));
    };
    q.sql =
        QStringLiteral("SELECT ") + key +
        QStringLiteral(" AS GroupKey, SUM(g.Sbor) AS Sbor, SUM(g.NewSbor) AS NewSbor,"
                       " MIN(g.FMinSCCost) AS FMinSCCost, MAX(g.MaxSCCost) AS MaxSCCost, ") +
        average("AreaSCCost") +
        QStringLiteral(
            " AS AVSCCost, MIN(g.FMinNewSCCost) AS FMinNewSCCost, MAX(g.MaxNewSCCost) AS MaxNewSCCost, ") +
        average("AreaNewSCCost") +
        QStringLiteral(
            " AS AVNewSCCost, SUM(g.Area) AS Area, SUM(g.CountBuildings) AS CountBuildings FROM (") +
        inner + QStringLiteral(") AS g LEFT JOIN Posels AS p ON p.KLADR = g.KLADR WHERE 1") + where +
        QStringLiteral(" GROUP BY ") + key;
    return q;
}

QString ObjectSumsColumns(const QString& areaName) {
    return QStringLiteral("s.Sbor, s.NewSbor, s.NewSbor - s.Sbor AS ChangeRub,"
                          " CASE WHEN s.Sbor > 0 THEN s.NewSbor / s.Sbor ELSE 0 END AS ChangeRaz,"
                          " CASE WHEN s.FMinSCCost < 1E29 THEN s.FMinSCCost ELSE 0 END AS MinSCCost,"
                          " s.MaxSCCost, s.AVSCCost,"
                          " CASE WHEN s.FMinNewSCCost < 1E29 THEN s.FMinNewSCCost ELSE 0 END AS MinNewSCCost,"
                          " s.MaxNewSCCost, s.AVNewSCCost, s.Area AS ") +
           areaName;
}

QString NoSumsColumns(const QString& areaName) {
    return QStringLiteral(
               "1E-20 AS Sbor, 1E-20 AS NewSbor, 1E-20 AS ChangeRub, 1E-20 AS ChangeRaz, 1E-20 AS MinSCCost,"
               " 1E-20 AS MaxSCCost, 1E-20 AS AVSCCost, 1E-20 AS MinNewSCCost, 1E-20 AS MaxNewSCCost,"
               " 1E-20 AS AVNewSCCost, 1E-20 AS ") +
           areaName;
}

SqlText BuildMOsQuery(bool viewMode, const ObjectSumsOptions& o) {
    SqlText q;
    if (viewMode) {
        const SqlText sums = ObjectSumsQuery(QStringLiteral("p.MOsID"), o);
        q.sql = QStringLiteral("SELECT MOs.ID, MOs.Name, ") + ObjectSumsColumns(QStringLiteral("MOsArea")) +
                QStringLiteral(", s.CountBuildings FROM MOs LEFT JOIN (") + sums.sql +
                QStringLiteral(") AS s ON s.GroupKey = MOs.ID");
        q.params = sums.params;
    } else {
        q.sql = QStringLiteral("SELECT MOs.ID, MOs.Name, ") + NoSumsColumns(QStringLiteral("MOsArea")) +
                QStringLiteral(", 1 AS CountBuildings FROM MOs");
    }
    // With a territory only the municipalities with a settlement in it.
    const SqlText territory = TerritoryCondition(QStringLiteral("Posels.KLADR"), o.kladr);
    if (!territory.sql.isEmpty()) {
        q.sql += QStringLiteral(" WHERE EXISTS (SELECT 1 FROM Posels WHERE Posels.MOsID = MOs.ID AND ") +
                 territory.sql + u')';
        q.params << territory.params;
    }
    q.sql += QStringLiteral(" ORDER BY MOs.ID");
    return q;
}

SqlText BuildPoselsQuery(bool viewMode, const ObjectSumsOptions& o) {
    SqlText q;
    const QString from = QStringLiteral(" FROM Posels LEFT JOIN MOs ON MOs.ID = Posels.MOsID");
    if (viewMode) {
        const SqlText sums = ObjectSumsQuery(QStringLiteral("g.KLADR"), o);
        q.sql = QStringLiteral("SELECT Posels.MOsID, MOs.Name, Posels.KLADR, ") +
                ObjectSumsColumns(QStringLiteral("PoselsArea")) + QStringLiteral(", s.CountBuildings") + from +
                QStringLiteral(" LEFT JOIN (") + sums.sql + QStringLiteral(") AS s ON s.GroupKey = Posels.KLADR");
        q.params = sums.params;
    } else {
        q.sql = QStringLiteral("SELECT Posels.MOsID, MOs.Name, Posels.KLADR, ") +
                NoSumsColumns(QStringLiteral("PoselsArea")) + QStringLiteral(", 1 AS CountBuildings") + from;
    }
    const SqlText territory = TerritoryCondition(QStringLiteral("Posels.KLADR"), o.kladr);
    if (!territory.sql.isEmpty()) {
        q.sql += QStringLiteral(" WHERE ") + territory.sql;
        q.params << territory.params;
    }
    q.sql += QStringLiteral(" ORDER BY Posels.KLADR");
    return q;
}
