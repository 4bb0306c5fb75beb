#include "common/exchange/ExistingNumbers.h"

#include "common/db/Statement.h"

#include <cmath>

namespace {

// Lists each row under its number and the day dayOf gives its DateSaveXML; a row without a day
// is left out.
template <class DayOf>
TExistingNumbers ListRows(db::Connection& connection, const QString& table, DayOf dayOf) {
    TExistingNumbers existing;
    // The table is one of the programs' own, never a name from outside.
    db::Statement rows(connection, QStringLiteral("SELECT ID, CadastralNo, DateSaveXML FROM ") + table +
                                       QStringLiteral(" ORDER BY CadastralNo, ID"));
    while (rows.step()) {
        const auto day = dayOf(rows.isNull(2) ? std::nullopt : std::optional<double>(rows.columnDouble(2)));
        if (!day) continue;
        const QString stored = rows.columnText(1);
        const auto number = ParseCadastralNo(stored);
        if (number && QLatin1StringView(NormalCadastralNoText(*number)) == stored)
            existing.Add(*number, *day, rows.columnInt64(0));
    }
    return existing;
}

} // namespace

TExistingNumbers TExistingNumbers::Read(db::Connection& connection, const QString& table, double firstExportDay) {
    return ListRows(connection, table, [firstExportDay](const std::optional<double>& date) -> std::optional<int> {
        if (date && std::trunc(*date) >= firstExportDay) return std::nullopt;
        return 0;
    });
}

TExistingNumbers TExistingNumbers::ReadByDay(db::Connection& connection, const QString& table, StoredDay dayOf) {
    return ListRows(connection, table, dayOf);
}

std::optional<qint64> TExistingNumbers::Find(const CadastralNumber& number, int day) const {
    const auto found = m_ids.constFind(Key(CadastralNoKey(number), day));
    if (found == m_ids.constEnd()) return std::nullopt;
    return *found;
}

bool TExistingNumbers::Add(const CadastralNumber& number, int day, qint64 id) {
    const Key key(CadastralNoKey(number), day);
    if (m_ids.contains(key)) return false;
    m_ids.insert(key, id);
    return true;
}

void TExistingNumbers::Remove(const CadastralNumber& number, int day) {
    m_ids.remove(Key(CadastralNoKey(number), day));
}
