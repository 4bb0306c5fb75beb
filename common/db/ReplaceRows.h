#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace db {

class Connection;

// How one column of a table is replaced row by row. Every name is one of our own fixed lists,
// never user text.
struct ReplacePlan {
    QString table;
    QString keyColumn;
    QString column;
    // A second column the same write sets, or "": from alsoExpression, an SQL expression of our
    // own over ?1 (the value written to column), or, without one, from the replacement's also.
    QString alsoColumn = {};
    QString alsoExpression = {};
    // Asked on the writing connection before a row is written: why its value may not go in
    // (the run ends and writes nothing), or "".
    std::function<QString(Connection& connection, qint64 key, const QVariant& value)> refuseRow = {};
};

struct RowReplacement {
    qint64 key = 0;
    QVariant value;
    QVariant also = {};
};

struct ReplaceOutcome {
    qint64 changed = 0; // rows whose stored values differ afterwards
    bool stopped = false;
    QString refusal;    // set when refuseRow ended the run
};

// Writes the replacements in one transaction and counts only the rows that really changed: a row
// that already holds the values is left alone. goOn(done), asked before each row (may be unset),
// returns false to stop there; what was written by then is kept. A refusal or a database error
// (thrown as SqlError) writes nothing at all.
ReplaceOutcome ReplaceRows(Connection& connection, const ReplacePlan& plan,
                           const std::vector<RowReplacement>& replacements,
                           const std::function<bool(qint64 done)>& goOn = {});

} // namespace db
