/*
 * Builds the query for the rate rows of one municipality in group order, either with the sums left
 * out or with object sums per group joined in.
 */
#include "building/RatesQuery.h"

#include "building/TaxQuery.h"

SqlText BuildRatesQuery(const RatesQueryOptions& o) {
    SqlText q;
    const QString rates =
        QStringLiteral("SELECT r.VRIsNo AS VRIsNo, VRIs.Name, r.MOsID, r.Rate, r.NewRate, ");
    const QString from = QStringLiteral(" FROM Rates AS r LEFT JOIN VRIs ON r.VRIsNo = VRIs.\"No\"");
    if (!o.viewMode) {
        q.sql = rates + NoSumsColumns(QStringLiteral("VRIsArea")) + from +
                QStringLiteral(" WHERE r.MOsID = ? AND VRIs.\"No\" > 0 ORDER BY r.VRIsNo");
        q.params << o.moId;
        return q;
    }
    const SqlText sums =
        ObjectSumsQuery(QStringLiteral("g.VRIsNo"), {o.kladr, o.moId, o.lenSCCost, o.lenCost, o.lenSbor});
    q.sql = rates + ObjectSumsColumns(QStringLiteral("VRIsArea")) + from + QStringLiteral(" LEFT JOIN (") +
            sums.sql + QStringLiteral(") AS s ON s.GroupKey = r.VRIsNo WHERE r.MOsID = ? ORDER BY r.VRIsNo");
    // The positional placeholders are filled in text order: the joined subquery stands before the
    // outer WHERE, so its values go first and ratesMoId last.
    q.params = sums.params;
    q.params << o.ratesMoId;
    return q;
}
