#include "building/BuildingsQuery.h"

#include "common/core/Kladr.h"
#include "common/db/KladrCondition.h"

QString ObjectLevySql(const QString& cost, const QString& scCost, const QString& rate) {
    const QString taxed = QStringLiteral("(%1 - Buildings.Deduction * %2)").arg(cost, scCost);
    return QStringLiteral("IIF(Buildings.Payer AND %1 > 0., %1 * %2 / 100., 0.)").arg(taxed, rate);
}

BuildingsQuery BuildBuildingsQuery(const BuildingsQueryOptions& o) {
    BuildingsQuery q;
    // The inner query holds the table's columns and the two levies; the change in roubles needs
    // both, so it is taken one level up, where the user's condition can test every column.
    const QString levies =
        QStringLiteral("SELECT Buildings.*, IIF(Buildings.Cost > 1E-20, Buildings.NewCost / Buildings.Cost, 1E-20)"
                       " AS ChangeCost, ") +
        ObjectLevySql(QStringLiteral("Buildings.Cost"), QStringLiteral("Buildings.SCCost"),
                      QStringLiteral("Buildings.Rate")) +
        QStringLiteral(" AS Sbor, ") +
        ObjectLevySql(QStringLiteral("Buildings.NewCost"), QStringLiteral("Buildings.NewSCCost"),
                      QStringLiteral("Buildings.NewRate")) +
        QStringLiteral(" AS NewSbor FROM Buildings");
    QString inner = levies;
    if (KLADRToLikeMask(o.kladr).size() > 3) {
        const db::SqlCondition territory = db::KLADRCondition(QStringLiteral("Buildings.KLADR"), o.kladr);
        if (!territory.sql.isEmpty()) {
            inner += QStringLiteral(" WHERE ") + territory.sql;
            q.params << territory.params;
        }
    }
    q.sql = QStringLiteral("SELECT * FROM (SELECT Levies.*, Levies.NewSbor - Levies.Sbor AS ChangeRub FROM (") +
            inner + QStringLiteral(") AS Levies) AS Buildings2");
    // One term: an "ИЛИ" inside it cannot reach objects outside the territory.
    if (!o.filterText.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" WHERE (") + o.filterText + u')';
        q.params << o.filterParams;
    }
    return q;
}
