#include "building/RatesQuery.h"

#include "common/core/Kladr.h"
#include "common/db/KladrCondition.h"

#include <QStringList>

namespace {

// The levy of an object from one pair of its columns (Cost/SCCost/Rate or the planned ones); ?
// takes LenCost, then LenSbor.
QString levy(const QString& cost, const QString& scCost, const QString& rate) {
    const QString taxed = QStringLiteral("(b.%1 - b.Deduction * b.%2)").arg(cost, scCost);
    return QStringLiteral("SUM(CASE WHEN b.Payer <> 0 AND %1 > 0 THEN ROUND(ROUND(%1, ?) * b.%2 / 100.0, ?) ELSE 0 END)")
        .arg(taxed, rate);
}

// The objects' settlement under the territory and in the municipality: " AND ..." terms.
QString territory(const RatesQueryOptions& o, QVariantList& params) {
    QString where;
    // A whole region (a mask of three characters or fewer) is no territory: objects without a
    // settlement are counted too.
    if (KLADRToLikeMask(o.kladr).size() > 3) {
        const db::SqlCondition c = db::KLADRCondition(QStringLiteral("p.KLADR"), o.kladr);
        if (!c.sql.isEmpty()) {
            where += QStringLiteral(" AND ") + c.sql;
            params << c.params;
        }
    }
    if (o.moId > 0) {
        where += QStringLiteral(" AND p.MOsID = ?");
        params << o.moId;
    }
    return where;
}

} // namespace

SqlText BuildRatesQuery(const RatesQueryOptions& o) {
    SqlText q;
    if (!o.viewMode) {
        q.sql = QStringLiteral(
            "SELECT r.VRIsNo AS VRIsNo, VRIs.Name, r.MOsID, r.Rate, r.NewRate, 1E-20 AS Sbor, 1E-20 AS NewSbor,"
            " 1E-20 AS ChangeRub, 1E-20 AS ChangeRaz, 1E-20 AS MinSCCost, 1E-20 AS MaxSCCost, 1E-20 AS AVSCCost,"
            " 1E-20 AS MinNewSCCost, 1E-20 AS MaxNewSCCost, 1E-20 AS AVNewSCCost, 1E-20 AS VRIsArea"
            " FROM Rates AS r LEFT JOIN VRIs ON r.VRIsNo = VRIs.\"No\""
            " WHERE r.MOsID = ? AND VRIs.\"No\" > 0 ORDER BY r.VRIsNo");
        q.params << o.moId;
        return q;
    }
    QVariantList areaParams;
    const QString areaWhere = territory(o, areaParams);
    QVariantList sumParams{o.lenCost, o.lenSbor, o.lenCost, o.lenSbor, o.lenSCCost, o.lenSCCost};
    const QString sumWhere = territory(o, sumParams);
    q.sql = QStringLiteral(
                "SELECT r.VRIsNo AS VRIsNo, VRIs.Name, r.MOsID, r.Rate, r.NewRate, s.Sbor, s.NewSbor,"
                " s.NewSbor - s.Sbor AS ChangeRub,"
                " CASE WHEN s.Sbor > 0 THEN s.NewSbor / s.Sbor ELSE 0 END AS ChangeRaz,"
                " CASE WHEN s.FMinSCCost < 1E29 THEN s.FMinSCCost ELSE 0 END AS MinSCCost, s.MaxSCCost, s.AVSCCost,"
                " CASE WHEN s.FMinNewSCCost < 1E29 THEN s.FMinNewSCCost ELSE 0 END AS MinNewSCCost, s.MaxNewSCCost,"
                " s.AVNewSCCost, s.VRIsArea"
                " FROM Rates AS r LEFT JOIN VRIs ON r.VRIsNo = VRIs.\"No\" LEFT JOIN ("
                " SELECT b.VRIsNo, ") +
            levy(QStringLiteral("Cost"), QStringLiteral("SCCost"), QStringLiteral("Rate")) + QStringLiteral(" AS Sbor, ") +
            levy(QStringLiteral("NewCost"), QStringLiteral("NewSCCost"), QStringLiteral("NewRate")) +
            QStringLiteral(
                " AS NewSbor,"
                " MIN(CASE WHEN b.SCCost > 0 THEN b.SCCost ELSE 1E30 END) AS FMinSCCost, MAX(b.SCCost) AS MaxSCCost,"
                " SUM(CASE WHEN a.SumArea > 0 THEN b.Area * ROUND(b.SCCost, ?) / a.SumArea ELSE 0 END) AS AVSCCost,"
                " MIN(CASE WHEN b.NewSCCost > 0 THEN b.NewSCCost ELSE 1E30 END) AS FMinNewSCCost,"
                " MAX(b.NewSCCost) AS MaxNewSCCost,"
                " SUM(CASE WHEN a.SumArea > 0 THEN b.Area * ROUND(b.NewSCCost, ?) / a.SumArea ELSE 0 END)"
                " AS AVNewSCCost,"
                " SUM(b.Area) AS VRIsArea"
                " FROM Buildings AS b LEFT JOIN Posels AS p ON b.KLADR = p.KLADR LEFT JOIN ("
                " SELECT b.VRIsNo, SUM(b.Area) AS SumArea FROM Buildings AS b LEFT JOIN Posels AS p ON b.KLADR = p.KLADR"
                " WHERE b.VRIsNo > 0") +
            areaWhere +
            QStringLiteral(" GROUP BY b.VRIsNo) AS a ON b.VRIsNo = a.VRIsNo WHERE b.VRIsNo > 0") + sumWhere +
            QStringLiteral(" GROUP BY b.VRIsNo) AS s ON s.VRIsNo = r.VRIsNo WHERE r.MOsID = ? ORDER BY r.VRIsNo");
    // The placeholders in the order they stand: the sums' decimals, the area's territory, the
    // sums' territory, the municipality of the rate rows.
    q.params << sumParams.mid(0, 6) << areaParams << sumParams.mid(6) << o.ratesMoId;
    return q;
}
