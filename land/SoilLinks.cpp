/*
 * Counts and deletes the rows that depend on a land user or a regional soil, with SQL run on the
 * caller's connection. The counts use the same conditions as the deletions, so a count taken
 * beforehand tells what a deletion will touch. Each deletion opens its own savepoint, removes or
 * unlinks the dependent rows before the row they refer to, and calls release() last, so an SQL
 * error leaves the function before that point.
 */
#include "land/SoilLinks.h"

#include "common/db/Connection.h"
#include "common/db/Transaction.h"
#include "land/FunctionData.h"

#include <QStringList>
#include <QVariantList>

namespace {

// A land user is linked while a plot names it, through its own column or a row of Type1.
const QString kUnlinked = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM Parcels WHERE Parcels.ZorID = Zors.ID)"
    " AND NOT EXISTS (SELECT 1 FROM Type1 WHERE Type1.ZorID = Zors.ID)");

int count(db::Connection& connection, const QString& sql, const QVariantList& params) {
    return connection.scalar(sql, params).toInt();
}

} // namespace

// UNION drops duplicates, so a plot counts once however it is linked: plot 7 with ZorID 3 and two
// Type1 rows for 3 gives 1, not 3.
int LinkedPlotCount(db::Connection& connection, qint64 zorId) {
    return count(connection,
                 QStringLiteral("SELECT COUNT(*) FROM (SELECT ID FROM Parcels WHERE ZorID = ?1"
                                " UNION SELECT ParcelID FROM Type1 WHERE ZorID = ?1)"),
                 {zorId});
}

int LandUserSoilCount(db::Connection& connection, qint64 zorId) {
    return count(connection, QStringLiteral("SELECT COUNT(*) FROM ZorPochvy WHERE ZorID = ?"), {zorId});
}

void DeleteLandUser(db::Connection& connection, qint64 zorId) {
    db::Savepoint savepoint(connection);
    connection.execute(QStringLiteral("UPDATE Parcels SET ZorID = NULL WHERE ZorID = ?"), {zorId});
    connection.execute(QStringLiteral("DELETE FROM Type1 WHERE ZorID = ?"), {zorId});
    connection.execute(QStringLiteral("DELETE FROM ZorPochvy WHERE ZorID = ?"), {zorId});
    connection.execute(QStringLiteral("DELETE FROM Zors WHERE ID = ?"), {zorId});
    savepoint.release();
}

int DeleteUnlinkedLandUsers(db::Connection& connection, const QString& kladr) {
    QStringList where;
    QVariantList params;
    // Values bind by position. The unlinked condition added next has no placeholder, so params
    // needs only what this call puts in.
    AddKLADRCondition(QStringLiteral("Zors.KLADR"), kladr, where, params);
    where << kUnlinked;
    const QString chosen =
        QStringLiteral("SELECT Zors.ID FROM Zors WHERE ") + where.join(QStringLiteral(" AND "));
    db::Savepoint savepoint(connection);
    // The set is taken once, so that the soils and the land users deleted are the same ones.
    connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS UnlinkedZors (ID INTEGER PRIMARY KEY)"));
    // The temp table outlives the call on this connection. An id left in it would be deleted below
    // as if it were unlinked.
    connection.execute(QStringLiteral("DELETE FROM temp.UnlinkedZors"));
    // The result is the number of ids inserted, so it counts land users and not their soils.
    const int found = connection.execute(QStringLiteral("INSERT INTO temp.UnlinkedZors (ID) ") + chosen, params);
    connection.execute(QStringLiteral("DELETE FROM ZorPochvy WHERE ZorID IN (SELECT ID FROM temp.UnlinkedZors)"));
    connection.execute(QStringLiteral("DELETE FROM Zors WHERE ID IN (SELECT ID FROM temp.UnlinkedZors)"));
    connection.execute(QStringLiteral("DELETE FROM temp.UnlinkedZors"));
    savepoint.release();
    return found;
}

// For a null id, rows whose RegPochvaID is null or matches no regional soil stay out of the count,
// just as DeleteRegionalSoil leaves them in place.
int LandUserSoilsOfRegionalSoil(db::Connection& connection, const QVariant& regPochvaId) {
    if (regPochvaId.isNull())
        return count(connection,
                     QStringLiteral("SELECT COUNT(*) FROM ZorPochvy WHERE RegPochvaID IN (SELECT ID FROM RegPochvy)"),
                     {});
    return count(connection, QStringLiteral("SELECT COUNT(*) FROM ZorPochvy WHERE RegPochvaID = ?"), {regPochvaId});
}

void DeleteRegionalSoil(db::Connection& connection, const QVariant& regPochvaId) {
    db::Savepoint savepoint(connection);
    if (regPochvaId.isNull()) {
        // This must run while RegPochvy still has its rows: once that table is emptied the
        // subquery finds nothing and the land users' soils would remain.
        connection.execute(QStringLiteral("DELETE FROM ZorPochvy WHERE RegPochvaID IN (SELECT ID FROM RegPochvy)"));
        connection.execute(QStringLiteral("DELETE FROM RegPochvy"));
    } else {
        connection.execute(QStringLiteral("DELETE FROM ZorPochvy WHERE RegPochvaID = ?"), {regPochvaId});
        connection.execute(QStringLiteral("DELETE FROM RegPochvy WHERE ID = ?"), {regPochvaId});
    }
    savepoint.release();
}
