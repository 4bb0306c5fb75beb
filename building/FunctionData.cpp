/*
 * Turns values into what statements bind, and fills in placeholder rows and starting rates. The
 * converters map "not set" markers to NULL and do no SQL. The other routines run on the connection
 * passed in, and CopyRatesToMO doubles as the callback that gives a new placeholder municipality
 * its rates.
 */
#include "building/FunctionData.h"

#include "common/core/Kladr.h"
#include "common/db/Connection.h"

#include <cmath>

QVariant SQLText(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant SQLDate(double days) {
    // 45000.75 is bound as 45000 and 2.9 as NULL, while exactly 3.0 is kept.
    return days < 3.0 ? QVariant() : QVariant(std::floor(days));
}

QVariant SQLInt(int value) {
    // Zero is a real value and is stored; -1 becomes NULL.
    return value < 0 ? QVariant() : QVariant(value);
}

QVariant SQLFloat(double value) {
    return value < 0 ? QVariant() : QVariant(value);
}

QVariant SQLBool(bool value) {
    return QVariant(value ? 1 : 0);
}

// A rate of 0.3 is written as "0,3"; a NULL rate stays NULL.
void CopyRatesToMO(int moId, db::Connection& connection) {
    // The rate columns are texts: a group's maximum rate is stored as its number's shortest text, with the
    // decimal comma a typed rate is kept with, so that one column never mixes "0,3" and "0.1".
    connection.execute(QStringLiteral("INSERT INTO Rates (VRIsNo, MOsID, Rate, NewRate)\n"
                                      "SELECT \"No\", ?,\n"
                                      "  CASE WHEN Rate IS NULL THEN NULL ELSE replace(printf('%.15g', Rate), '.', ',') END,\n"
                                      "  CASE WHEN NewRate IS NULL THEN NULL ELSE replace(printf('%.15g', NewRate), '.', ',') END\n"
                                      "FROM VRIs WHERE \"No\" <> 0 ORDER BY \"No\""),
                       {moId});
}

int GetUnspecifiedMO(db::Connection& connection) {
    return db::GetUnspecifiedMO(connection, CopyRatesToMO);
}

QString FindUnspecifiedPosel(db::Connection& connection, const QString& regionCode) {
    const QString code = PlaceholderSettlementCode(regionCode);
    const QVariant found = connection.scalar(QStringLiteral("SELECT KLADR FROM Posels WHERE KLADR = ?"), {code});
    return found.isNull() ? QString() : code;
}

QString GetUnspecifiedPosel(db::Connection& connection, int moId, const QString& regionCode) {
    // Looking first makes repeated calls reuse one row. An existing settlement is returned
    // whatever municipality it belongs to; moId matters only for a new one.
    const QString found = FindUnspecifiedPosel(connection, regionCode);
    if (!found.isEmpty()) return found;
    const QString code = PlaceholderSettlementCode(regionCode);
    connection.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, ?)"), {moId, code});
    return code;
}
