#include "land/TaxQuery.h"

#include "common/db/Connection.h"

#include <QStringList>

namespace {

// The value columns of edit mode: 1E-6 keeps every one a floating-point column.
const QString kNoSums = QStringLiteral(
    "1E-6 AS Sbor, 1E-6 AS NewSbor, 1E-6 AS ChangeRub, 1E-6 AS ChangeRaz, 1E-6 AS MinSCCost,"
    " 1E-6 AS MaxSCCost, 1E-6 AS AVSCCost, 1E-6 AS MinNewSCCost, 1E-6 AS MaxNewSCCost, 1E-6 AS AVNewSCCost,"
    " 1E-6 AS PricedArea");

// The value columns of view mode over the sums `s` of sumsOfPlots; the change and the ratio only
// where both levies exist. PricedArea, the weight of the row's average specific costs, weights
// them again in the footer's average.
const QString kSums = QStringLiteral(
    "s.Sbor, s.NewSbor, IIF(s.NewSbor > 1E-5 AND s.Sbor > 1E-5, s.NewSbor - s.Sbor, 1E-6) AS ChangeRub,"
    " IIF(s.Sbor > 1E-5 AND s.NewSbor > 1E-5, s.NewSbor / s.Sbor, 1E-6) AS ChangeRaz, s.MinSCCost, s.MaxSCCost,"
    " s.AVSCCost, s.MinNewSCCost, s.MaxNewSCCost, s.AVNewSCCost, s.PricedArea");

QString orderByName(const QString& column) {
    return column + QStringLiteral(" COLLATE ") + QString::fromLatin1(db::kRuNoCase);
}

// The area-weighted average of a specific cost rounded to LenSCCost, over the plots summed that
// have specific costs of their own; the area-weighted sum and that area come from PlotTaxSums.
QString averageSql(const QString& areaWeightedSum) {
    return QStringLiteral("IIF(SUM(t.PricedArea) <> 0, SUM(t.%1) / SUM(t.PricedArea), 1E-6)").arg(areaWeightedSum);
}

// The sums of the plots that enter the tax potential, grouped by groupColumn (as GroupID: a column
// of Posels, or t.VRIsID); its category and address conditions go to params after TaxParams.
// `where` holds conditions of the caller, whose values are already in params. The plots are summed
// per settlement and use kind by PlotTaxSums (the levies as LevySql computes them) and rolled up
// here; CROSS JOIN keeps the plots' pass the outer loop, so it runs once.
QString sumsOfPlots(const QString& groupColumn, const TaxQueryOptions& o, QVariantList& params,
                    QStringList where = {}) {
    if (o.categoryId > 0) {
        where << QStringLiteral("VRIs.CategoryID = ?");
        params << o.categoryId;
    }
    AddSettlementAddressCondition(o.kladr, where, params);
    return QStringLiteral("SELECT ") + groupColumn +
           QStringLiteral(" AS GroupID, SUM(t.Sbor) AS Sbor, SUM(t.NewSbor) AS NewSbor, MIN(t.MinSCCost) AS MinSCCost,"
                          " MAX(t.MaxSCCost) AS MaxSCCost, ") +
           averageSql(QStringLiteral("AreaSCCost")) +
           QStringLiteral(" AS AVSCCost, MIN(t.MinNewSCCost) AS MinNewSCCost, MAX(t.MaxNewSCCost) AS MaxNewSCCost, ") +
           averageSql(QStringLiteral("AreaNewSCCost")) +
           QStringLiteral(" AS AVNewSCCost, SUM(t.Area) AS Area, SUM(t.PricedArea) AS PricedArea,"
                          " SUM(t.CountParcels) AS CountParcels"
                          " FROM PlotTaxSums(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) AS t"
                          " CROSS JOIN Posels ON Posels.ID = t.PoselsID CROSS JOIN VRIs ON VRIs.ID = t.VRIsID") +
           (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
           QStringLiteral(" GROUP BY ") + groupColumn;
}

QVariantList taxParams(const TaxQueryOptions& o) {
    return TaxParams(o.lenSCCost, o.lenCost, o.lenRate, o.lenSbor, o.noEdZem, o.noObosUch);
}

// " WHERE " and the address condition on the settlements' codes, or nothing for the region.
QString addressWhere(const QString& kladr, QVariantList& params, const QString& orNull = {}) {
    QStringList where;
    AddSettlementAddressCondition(kladr, where, params);
    if (where.isEmpty()) return {};
    const QString condition = where.join(QStringLiteral(" AND "));
    return orNull.isEmpty() ? QStringLiteral(" WHERE ") + condition
                            : QStringLiteral(" WHERE ") + orNull + QStringLiteral(" OR (") + condition + u')';
}

} // namespace

QVariantList TaxParams(int lenSCCost, int lenCost, int lenRate, int lenSbor, bool noEdZem, bool noObosUch) {
    return {lenSCCost, lenCost, lenRate, lenSbor, QStringLiteral("Единое%"), QStringLiteral("Обособленный%"),
            int(noEdZem), int(noObosUch)};
}

QString TaxedPlotSql() {
    // A plot without a name is no excluded kind of plot.
    return QStringLiteral("Parcels.Payer <> 0 AND NOT ((?7 AND IFNULL(Parcels.Name, '') LIKE ?5)"
                          " OR (?8 AND IFNULL(Parcels.Name, '') LIKE ?6))");
}

QString LevySql(const QString& cost, const QString& rate, const QString& otherwise) {
    return QStringLiteral("IIF(%1, ROUND(%2 * %3 / 100., ?4), %4)").arg(TaxedPlotSql(), cost, rate, otherwise);
}

QString NominalPlotSql() {
    return QStringLiteral("Parcels.VRIsID IN (SELECT ID FROM VRIs WHERE \"No\" = 16)");
}

QString CountedPlotValueSql(const QString& value, const QString& nominal) {
    return QStringLiteral("IIF(%1, %2, %3)").arg(NominalPlotSql(), nominal, value);
}

SqlText BuildMOsQuery(const TaxQueryOptions& o) {
    SqlText q;
    if (!o.viewMode) {
        // Each municipality once: the rows are edited by their ID.
        QStringList where;
        AddSettlementAddressCondition(o.kladr, where, q.params);
        q.sql = QStringLiteral("SELECT MOs.ID, MOs.Name, NULL AS KLADR, ") + kNoSums +
                QStringLiteral(", 1E-6 AS MOsArea FROM MOs");
        if (!where.isEmpty())
            q.sql += QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM Posels WHERE Posels.MOsID = MOs.ID) OR EXISTS"
                                    " (SELECT 1 FROM Posels WHERE Posels.MOsID = MOs.ID AND (Posels.KLADR IS NULL OR ") +
                     where.join(QStringLiteral(" AND ")) + QStringLiteral("))");
        q.sql += QStringLiteral(" ORDER BY ") + orderByName(QStringLiteral("MOs.Name"));
        return q;
    }
    q.params = taxParams(o);
    const QString sums = sumsOfPlots(QStringLiteral("Posels.MOsID"), o, q.params);
    q.sql = QStringLiteral("SELECT DISTINCT MOs.ID, MOs.Name, substr(Posels.KLADR, 1, 5) || '00000000' AS KLADR, ") +
            kSums + QStringLiteral(", s.Area AS MOsArea FROM MOs LEFT JOIN Posels ON Posels.MOsID = MOs.ID LEFT JOIN (") +
            sums + QStringLiteral(") AS s ON s.GroupID = MOs.ID") +
            addressWhere(o.kladr, q.params, QStringLiteral("Posels.KLADR IS NULL")) + QStringLiteral(" ORDER BY ") +
            orderByName(QStringLiteral("MOs.Name")) + QStringLiteral(", KLADR");
    return q;
}

SqlText BuildPoselsQuery(const TaxQueryOptions& o) {
    SqlText q;
    const QString from = QStringLiteral(" FROM Posels LEFT JOIN MOs ON MOs.ID = Posels.MOsID");
    if (!o.viewMode) {
        q.sql = QStringLiteral("SELECT Posels.ID, Posels.MOsID, MOs.Name, Posels.KLADR, ") + kNoSums +
                QStringLiteral(", 1E-6 AS PoselsArea, 1 AS CountParcels") + from;
    } else {
        q.params = taxParams(o);
        const QString sums = sumsOfPlots(QStringLiteral("Posels.ID"), o, q.params);
        q.sql = QStringLiteral("SELECT Posels.ID, Posels.MOsID, MOs.Name, Posels.KLADR, ") + kSums +
                QStringLiteral(", s.Area AS PoselsArea, s.CountParcels") + from + QStringLiteral(" LEFT JOIN (") + sums +
                QStringLiteral(") AS s ON s.GroupID = Posels.ID");
    }
    q.sql += addressWhere(o.kladr, q.params) + QStringLiteral(" ORDER BY Posels.KLADR");
    return q;
}

SqlText BuildRatesQuery(const TaxQueryOptions& o) {
    SqlText q;
    const QString rateColumns = QStringLiteral(
        "Rates.rowid AS RowID, Rates.VRIsID, VRIs.\"No\" AS VRIsNo, Rates.MOsID, VRIs.Name, VRIs.CategoryID,"
        " Rates.NewRate, Rates.Rate, ");
    const QString kindsOfCategory = QStringLiteral(" WHERE VRIs.CategoryID = ? AND VRIs.\"No\" <> 0");
    const QString bySegment = QStringLiteral(" ORDER BY VRIs.\"No\"");
    if (o.moId > 0 && o.categoryId > 0) {
        // The municipality's own rate rows; outside edit mode with the sums of its plots.
        const QString from = QStringLiteral(" FROM Rates JOIN VRIs ON VRIs.ID = Rates.VRIsID");
        const QString rows = kindsOfCategory + QStringLiteral(" AND Rates.MOsID = ?") + bySegment;
        if (!o.viewMode) {
            q.sql = QStringLiteral("SELECT ") + rateColumns + kNoSums + QStringLiteral(", 1E-6 AS VRIsArea") + from + rows;
        } else {
            q.params = taxParams(o);
            q.params << o.moId;
            TaxQueryOptions plots = o;
            plots.kladr.clear(); // every settlement of the municipality
            const QString sums =
                sumsOfPlots(QStringLiteral("t.VRIsID"), plots, q.params, {QStringLiteral("Posels.MOsID = ?")});
            q.sql = QStringLiteral("SELECT ") + rateColumns + kSums + QStringLiteral(", s.Area AS VRIsArea") + from +
                    QStringLiteral(" LEFT JOIN (") + sums + QStringLiteral(") AS s ON s.GroupID = Rates.VRIsID") + rows;
        }
        q.params << o.categoryId << o.moId;
        return q;
    }
    if (o.moId <= 0 && o.categoryId > 0 && !o.kladr.isEmpty()) {
        // Every use kind of the category with the sums of the plots under the address, each plot
        // at its own municipality's rates; no rates of their own, so nothing to edit.
        q.params = taxParams(o);
        const QString sums = sumsOfPlots(QStringLiteral("t.VRIsID"), o, q.params);
        q.sql = QStringLiteral("SELECT VRIs.ID AS RowID, VRIs.ID AS VRIsID, VRIs.\"No\" AS VRIsNo, 1 AS MOsID,"
                               " VRIs.Name, VRIs.CategoryID, 1E-6 AS NewRate, 1E-6 AS Rate, ") +
                kSums + QStringLiteral(", s.Area AS VRIsArea FROM VRIs LEFT JOIN (") + sums +
                QStringLiteral(") AS s ON s.GroupID = VRIs.ID") + kindsOfCategory + bySegment;
        q.params << o.categoryId;
        return q;
    }
    // Nothing chosen to show: the columns without a row.
    q.sql = QStringLiteral("SELECT 1 AS RowID, 1 AS VRIsID, 1 AS VRIsNo, 1 AS MOsID, ' ' AS Name, 1 AS CategoryID,"
                           " 1.1 AS NewRate, 1.1 AS Rate, ") +
            kNoSums + QStringLiteral(", 1E-6 AS VRIsArea WHERE 0");
    return q;
}
