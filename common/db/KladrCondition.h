#pragma once

#include <QString>
#include <QStringView>
#include <QVariantList>

namespace db {

// A condition of a WHERE clause with its bound values.
struct SqlCondition {
    QString sql; // empty: no condition
    QVariantList params;
};

// The objects under a KLADR code (as KLADRToLikeMask selects them) as a condition on a code
// column that the column's index serves: a prefix range, or equality for a code of one object;
// no condition for an empty code. column is one of the caller's own column names, never user text.
SqlCondition KLADRCondition(const QString& column, QStringView code);

} // namespace db
