#include "building/TaxQuery.h"

#include "common/core/Kladr.h"
#include "common/db/KladrCondition.h"

#include <QStringList>

namespace {

// The levy of an object from one pair of its columns (Cost/SCCost/Rate or the planned ones); its
// two placeholders take LenCost, then LenSbor.
QString levy(const QString& cost, const QString& scCost, const QString& rate) {
    const QString taxed = QStringLiteral("(b.%1 - b.Deduction * b.%2)").arg(cost, scCost);
    return QStringLiteral("SUM(CASE WHEN b.Payer <> 0 AND %1 > 0 THEN ROUND(ROUND(%1, ?) * b.%2 / 100.0, ?) ELSE 0 END)")
        .arg(taxed, rate);
}

// The objects' " AND ..." terms: under the territory and in the municipality.
QString objectsWhere(const ObjectSumsOptions& o, QVariantList& params) {
    QString where;
    const SqlText territory = TerritoryCondition(QStringLiteral("p.KLADR"), o.kladr);
    if (!territory.sql.isEmpty()) {
        where += QStringLiteral(" AND ") + territory.sql;
        params << territory.params;
    }
    if (o.moId > 0) {
        where += QStringLiteral(" AND p.MOsID = ?");
        params << o.moId;
    }
    return where;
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
    q.params = {o.lenCost, o.lenSbor, o.lenCost, o.lenSbor, o.lenSCCost, o.lenSCCost};
    const QString objects = QStringLiteral(" FROM Buildings AS b LEFT JOIN Posels AS p ON b.KLADR = p.KLADR");
    const QString grouped = QStringLiteral(" WHERE b.VRIsNo > 0");
    const QString areaWhere = objectsWhere(o, q.params);
    const QString sumWhere = objectsWhere(o, q.params);
    // The area-weighting total of a key is taken over the same objects as its sums.
    q.sql = QStringLiteral("SELECT ") + key + QStringLiteral(" AS GroupKey, ") +
            levy(QStringLiteral("Cost"), QStringLiteral("SCCost"), QStringLiteral("Rate")) +
            QStringLiteral(" AS Sbor, ") +
            levy(QStringLiteral("NewCost"), QStringLiteral("NewSCCost"), QStringLiteral("NewRate")) +
            QStringLiteral(
                " AS NewSbor,"
                " MIN(CASE WHEN b.SCCost > 0 THEN b.SCCost ELSE 1E30 END) AS FMinSCCost, MAX(b.SCCost) AS MaxSCCost,"
                " SUM(CASE WHEN a.SumArea > 0 THEN b.Area * ROUND(b.SCCost, ?) / a.SumArea ELSE 0 END) AS AVSCCost,"
                " MIN(CASE WHEN b.NewSCCost > 0 THEN b.NewSCCost ELSE 1E30 END) AS FMinNewSCCost,"
                " MAX(b.NewSCCost) AS MaxNewSCCost,"
                " SUM(CASE WHEN a.SumArea > 0 THEN b.Area * ROUND(b.NewSCCost, ?) / a.SumArea ELSE 0 END)"
                " AS AVNewSCCost, SUM(b.Area) AS Area, COUNT(b.ID) AS CountBuildings") +
            objects + QStringLiteral(" LEFT JOIN (SELECT ") + key + QStringLiteral(" AS GroupKey, SUM(b.Area) AS SumArea") +
            objects + grouped + areaWhere + QStringLiteral(" GROUP BY ") + key +
            QStringLiteral(") AS a ON a.GroupKey = ") + key + grouped + sumWhere + QStringLiteral(" GROUP BY ") + key;
    return q;
}

QString ObjectSumsColumns(const QString& areaName) {
    return QStringLiteral(
               "s.Sbor, s.NewSbor, s.NewSbor - s.Sbor AS ChangeRub,"
               " CASE WHEN s.Sbor > 0 THEN s.NewSbor / s.Sbor ELSE 0 END AS ChangeRaz,"
               " CASE WHEN s.FMinSCCost < 1E29 THEN s.FMinSCCost ELSE 0 END AS MinSCCost, s.MaxSCCost, s.AVSCCost,"
               " CASE WHEN s.FMinNewSCCost < 1E29 THEN s.FMinNewSCCost ELSE 0 END AS MinNewSCCost, s.MaxNewSCCost,"
               " s.AVNewSCCost, s.Area AS ") +
           areaName;
}

QString NoSumsColumns(const QString& areaName) {
    return QStringLiteral("1E-20 AS Sbor, 1E-20 AS NewSbor, 1E-20 AS ChangeRub, 1E-20 AS ChangeRaz, 1E-20 AS MinSCCost,"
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
        q.sql += QStringLiteral(" WHERE EXISTS (SELECT 1 FROM Posels WHERE Posels.MOsID = MOs.ID AND ") + territory.sql +
                 u')';
        q.params << territory.params;
    }
    q.sql += QStringLiteral(" ORDER BY MOs.ID");
    return q;
}
