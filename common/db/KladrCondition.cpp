/*
 * Turns the range that a KLADR code stands for into SQL text and its bound values, added in the
 * order of their placeholders.
 */
#include "common/db/KladrCondition.h"

#include "common/core/Kladr.h"

namespace db {

SqlCondition KLADRCondition(const QString& column, QStringView code) {
    const KLADRRange range = KLADRToRange(code);
    SqlCondition condition;
    switch (range.kind) {
    case KLADRRange::Kind::Any:
        break;
    case KLADRRange::Kind::Exact:
        condition.sql = column + QStringLiteral(" = ?");
        condition.params << range.value;
        break;
    case KLADRRange::Kind::Prefix:
        condition.sql = column + QStringLiteral(" >= ?");
        condition.params << range.lowerBound();
        // A prefix without an upper bound keeps the lower limit alone: no text sorts below an
        // empty string.
        if (!range.upperBound().isEmpty()) {
            condition.sql += QStringLiteral(" AND ") + column + QStringLiteral(" < ?");
            condition.params << range.upperBound();
        }
        break;
    }
    return condition;
}

} // namespace db
