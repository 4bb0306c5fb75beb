#include "building/TaxQuery.h"

#include "common/core/Kladr.h"
#include "common/db/KladrCondition.h"

#include <QStringList>

SqlText TerritoryCondition(const QString& column, const QString& kladr) {
    // A mask of three characters or fewer is a whole region (or nothing): no condition.
    if (KLADRToLikeMask(kladr).size() <= 3) return {};
    const db::SqlCondition c = db::KLADRCondition(column, kladr);
    return {c.sql, c.params};
}

SqlText ObjectSumsQuery(const QString& key, const ObjectSumsOptions& o) {
    SqlText q;
    // ObjectTaxSums sums the objects per settlement code and group in one pass over the table;
    // its rows are rolled up here by the key. An average over the objects of a key is the sum of
    // area times specific cost over the sum of their area.
    q.params = {o.lenSCCost, o.lenCost, o.lenSbor};
    QStringList where;
    const SqlText territory = TerritoryCondition(QStringLiteral("p.KLADR"), o.kladr);
    if (!territory.sql.isEmpty()) {
        where << territory.sql;
        q.params << territory.params;
    }
    if (o.moId > 0) {
        where << QStringLiteral("p.MOsID = ?");
        q.params << o.moId;
    }
    // Objects without a settlement count only where nothing asks for one. A condition on the
    // settlement makes the join an inner one, which CROSS JOIN keeps in this order: the objects'
    // pass runs once, not once per settlement.
    const QString join = where.isEmpty() ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" CROSS JOIN ");
    const auto average = [](const char* weighted) {
        return QStringLiteral("CASE WHEN SUM(g.Area) > 0 THEN SUM(g.%1) / SUM(g.Area) ELSE 0 END")
            .arg(QLatin1String(weighted));
    };
    q.sql = QStringLiteral("SELECT ") + key +
            QStringLiteral(" AS GroupKey, SUM(g.Sbor) AS Sbor, SUM(g.NewSbor) AS NewSbor,"
                           " IFNULL(MIN(g.MinSCCost), 1E30) AS FMinSCCost, MAX(g.MaxSCCost) AS MaxSCCost, ") +
            average("AreaSCCost") +
            QStringLiteral(" AS AVSCCost, IFNULL(MIN(g.MinNewSCCost), 1E30) AS FMinNewSCCost,"
                           " MAX(g.MaxNewSCCost) AS MaxNewSCCost, ") +
            average("AreaNewSCCost") +
            QStringLiteral(" AS AVNewSCCost, SUM(g.Area) AS Area, SUM(g.CountBuildings) AS CountBuildings"
                           " FROM ObjectTaxSums(?, ?, ?) AS g") +
            join + QStringLiteral("Posels AS p ON p.KLADR = g.KLADR") +
            (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) + QStringLiteral(" GROUP BY ") +
            key;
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
