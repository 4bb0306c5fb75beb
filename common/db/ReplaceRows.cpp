/*
 * Runs one prepared UPDATE for a list of key and value pairs inside a single transaction. The plan
 * is turned into SQL once, then each row passes the stop callback, the refusal check and the
 * write, in that order. Leaving the loop by a stop still commits, while a refusal returns before
 * the commit.
 */
#include "common/db/ReplaceRows.h"

#include "common/db/Schema.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

namespace db {

namespace {

// ?1 the value, ?2 the key, ?3 the second column's own value.
QString updateSql(const ReplacePlan& plan) {
    const QString column = quoteIdentifier(plan.column);
    QString set = column + QStringLiteral(" = ?1");
    // IS NOT also compares NULL: for a stored NULL and a new 5, <> would yield NULL and skip the
    // row.
    QString differs = column + QStringLiteral(" IS NOT ?1");
    if (!plan.alsoColumn.isEmpty()) {
        const QString also = quoteIdentifier(plan.alsoColumn);
        // The parentheses keep an expression such as a OR b whole inside the comparison.
        const QString value =
            plan.alsoExpression.isEmpty() ? QStringLiteral("?3") : QStringLiteral("(") + plan.alsoExpression + u')';
        set += QStringLiteral(", ") + also + QStringLiteral(" = ") + value;
        differs += QStringLiteral(" OR ") + also + QStringLiteral(" IS NOT ") + value;
    }
    return QStringLiteral("UPDATE ") + quoteIdentifier(plan.table) + QStringLiteral(" SET ") + set +
           QStringLiteral(" WHERE ") + quoteIdentifier(plan.keyColumn) + QStringLiteral(" = ?2 AND (") + differs +
           u')';
}

} // namespace

ReplaceOutcome ReplaceRows(Connection& connection, const ReplacePlan& plan,
                           const std::vector<RowReplacement>& replacements,
                           const std::function<bool(qint64 done)>& goOn) {
    ReplaceOutcome outcome;
    // One row is a click's; more are a run over a table's rows.
    Transaction transaction(connection, replacements.size() > 1 ? Transaction::Bulk : Transaction::Short);
    Statement update(connection, updateSql(plan));
    // With an expression the SQL has no ?3, so there is nothing to bind to it.
    const bool ownAlso = !plan.alsoColumn.isEmpty() && plan.alsoExpression.isEmpty();
    qint64 done = 0;
    for (const RowReplacement& r : replacements) {
        if (goOn && !goOn(done)) {
            outcome.stopped = true;
            break;
        }
        if (plan.refuseRow) {
            outcome.refusal = plan.refuseRow(connection, r.key, r.value);
            if (!outcome.refusal.isEmpty()) {
                // Rows counted before the refusal are undone too.
                outcome.changed = 0;
                return outcome; // the transaction rolls back
            }
        }
        update.reset();
        update.bind(1, r.value);
        update.bind(2, r.key);
        if (ownAlso) update.bind(3, r.also);
        outcome.changed += update.exec();
        // Counts rows handled, changed or not: three replacements of which one is already stored
        // give done 3 and changed 2.
        ++done;
    }
    transaction.commit();
    return outcome;
}

} // namespace db
