#include "land/FunctionData.h"

#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "land/DataMode.h"

namespace {

// The id of the first row a one-column query returns, or -1 when there is none. A query that
// fails passes its error on: taken for "none", it would make a second placeholder.
int firstId(db::Connection& connection, const QString& sql, const QVariant& value) {
    const QVariant id = connection.scalar(sql, {value});
    return id.isNull() ? -1 : id.toInt();
}

} // namespace

void CopyRatesToMO(int moId, db::Connection& connection) {
    // Category by category in their stored order, each category's use kinds by segment number;
    // the use kind's maximum rates become the municipality's first rates.
    connection.execute(QStringLiteral("INSERT INTO Rates (VRIsID, MOsID, Rate, NewRate)\n"
                                      "SELECT VRIs.ID, ?, IFNULL(VRIs.Rate, 0), IFNULL(VRIs.NewRate, 0)\n"
                                      "FROM Categories JOIN VRIs ON VRIs.CategoryID = Categories.ID\n"
                                      "ORDER BY Categories.ID, VRIs.\"No\""),
                       {moId});
}

int GetUnspecifiedMO(db::Connection& connection) {
    return db::GetUnspecifiedMO(connection, CopyRatesToMO);
}

int FindUnspecifiedPosel(db::Connection& connection, const QString& regionCode) {
    return firstId(connection, QStringLiteral("SELECT ID FROM Posels WHERE KLADR = ? ORDER BY ID LIMIT 1"),
                   PlaceholderSettlementCode(regionCode));
}

int FindUnspecifiedPosel(db::Connection& connection) {
    return FindUnspecifiedPosel(connection, dm ? dm->RegionCode() : QString());
}

int GetUnspecifiedPosel(db::Connection& connection, int moId, const QString& regionCode) {
    const int found = FindUnspecifiedPosel(connection, regionCode);
    if (found >= 0) return found;
    connection.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, ?)"),
                       {moId, PlaceholderSettlementCode(regionCode)});
    return int(connection.lastInsertId());
}

int GetUnspecifiedPosel(db::Connection& connection, int moId) {
    return GetUnspecifiedPosel(connection, moId, dm ? dm->RegionCode() : QString());
}

void AddKLADRCondition(const QString& column, const QString& kladr, QStringList& where, QVariantList& params) {
    const KLADRRange range = KLADRToRange(kladr);
    switch (range.kind) {
    case KLADRRange::Kind::Any:
        where << column + QStringLiteral(" IS NOT NULL");
        return;
    case KLADRRange::Kind::Exact:
        where << column + QStringLiteral(" = ?");
        params << range.value;
        return;
    case KLADRRange::Kind::Prefix:
        where << column + QStringLiteral(" >= ?");
        params << range.lowerBound();
        if (!range.upperBound().isEmpty()) {
            where << column + QStringLiteral(" < ?");
            params << range.upperBound();
        }
        return;
    }
}
