/*
 * Finds the placeholder municipality or creates it, and puts a new municipality and its rates into
 * the database as one unit.
 */
#include "common/db/Municipalities.h"

#include "common/db/Connection.h"
#include "common/db/Transaction.h"

namespace db {

int CreateMunicipality(Connection& connection, const QString& name, CopyRatesRoutine copyRates) {
    // A municipality without its rates would show no rates and take none when they are spread.
    Savepoint savepoint(connection);
    connection.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES (?)"), {name});
    // Read before copyRates runs, since an insert made there would replace the connection's last
    // row ID.
    const int id = int(connection.lastInsertId());
    copyRates(id, connection);
    savepoint.release();
    return id;
}

int FindUnspecifiedMO(Connection& connection) {
    // Should several rows bear the name, the lowest ID wins, so repeated calls agree.
    const QVariant id =
        connection.scalar(QStringLiteral("SELECT ID FROM MOs WHERE Name = ? ORDER BY ID LIMIT 1"), {UnspecifiedMOName});
    return id.isNull() ? -1 : id.toInt();
}

int GetUnspecifiedMO(Connection& connection, CopyRatesRoutine copyRates) {
    const int found = FindUnspecifiedMO(connection);
    return found >= 0 ? found : CreateMunicipality(connection, UnspecifiedMOName, copyRates);
}

} // namespace db
