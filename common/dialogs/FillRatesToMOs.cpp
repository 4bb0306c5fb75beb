/*
 * Writes the current and planned rates of each dataset row into the Rates rows of other
 * municipalities. After the two refusals, one parameterised UPDATE is composed for the requested
 * scope and run once per dataset row inside a single transaction. The placeholders in that text
 * and the values bound for a row must keep the same number and order.
 */
#include "common/dialogs/FillRatesToMOs.h"

#include "common/db/ControlsDisabled.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"

#include <QStringList>

namespace {

// An empty rate text is no rate.
QVariant rateValue(const QVariant& value) {
    // An empty text becomes an invalid QVariant, while any other value passes unchanged, so a rate
    // of 0 stays 0.
    return value.typeId() == QMetaType::QString && value.toString().isEmpty() ? QVariant() : value;
}

} // namespace

bool FillRatesToMOs(db::Connection& connection, db::TDataSet* ds, const char* groupColumn, bool wholeRegion,
                    const QList<int>& moIds, int emptyScopeFlags) {
    if (RestrictedMode()) {
        AppMessageBox(QStringLiteral("Пользователь с ограниченными правами не может изменять ставки налога"),
                      AppMsg::Error);
        return false;
    }
    if (!wholeRegion && moIds.isEmpty()) {
        AppMessageBox(QStringLiteral("Нет других муниципальных образований, на которые можно распространить "
                                     "ставки налога!!!"),
                      emptyScopeFlags);
        return false;
    }
    // A column name cannot be a bound parameter, so it becomes part of the SQL text and has to be
    // a plain column name.
    const QString group = QString::fromLatin1(groupColumn);
    // One statement for every group listed: its rates go to the same group of each target.
    QString sql = QStringLiteral("UPDATE Rates SET Rate = ?, NewRate = ? WHERE ") + group + QStringLiteral(" = ?");
    if (!wholeRegion) {
        QStringList marks;
        for (qsizetype i = 0; i < moIds.size(); ++i)
            marks << QStringLiteral("?");
        // With moIds {4, 7} this adds " AND MOsID IN (?, ?)", and each row then binds five values:
        // Rate, NewRate, group, 4, 7.
        sql += QStringLiteral(" AND MOsID IN (") + marks.join(QStringLiteral(", ")) + u')';
    }
    const int rate = ds->fieldByName(QStringLiteral("Rate"))->index();
    const int newRate = ds->fieldByName(QStringLiteral("NewRate"))->index();
    const int groupField = ds->fieldByName(group)->index();
    db::ControlsDisabled off(ds);
    if (!RunShowingError([&] {
            db::Transaction transaction(connection);
            db::Statement update(connection, sql);
            for (int row = 0; row < ds->recordCount(); ++row) {
                QVariantList values{rateValue(ds->fieldValueAt(row, rate)),
                                    rateValue(ds->fieldValueAt(row, newRate)),
                                    ds->fieldValueAt(row, groupField)};
                if (!wholeRegion)
                    for (int id : moIds)
                        values << id;
                update.reset();
                update.bindAll(values);
                update.exec();
            }
            // Reached only after the last row: an exception from an earlier one leaves the lambda
            // before it.
            transaction.commit();
        }))
        return false;
    return true;
}
