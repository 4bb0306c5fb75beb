#include "common/exchange/ExistingNumbers.h"

#include "common/db/Statement.h"

#include <cmath>

TExistingNumbers TExistingNumbers::Read(db::Connection& connection, const QString& table, double firstExportDay) {
    TExistingNumbers existing;
    // The table is one of the programs' own, never a name from outside.
    db::Statement rows(connection, QStringLiteral("SELECT ID, CadastralNo, DateSaveXML FROM ") + table +
                                       QStringLiteral(" ORDER BY CadastralNo, ID"));
    while (rows.step()) {
        if (!rows.isNull(2) && std::trunc(rows.columnDouble(2)) >= firstExportDay) continue;
        const QString stored = rows.columnText(1);
        const auto number = ParseCadastralNo(stored);
        if (number && QLatin1StringView(NormalCadastralNoText(*number)) == stored)
            existing.Add(*number, rows.columnInt64(0));
    }
    return existing;
}

std::optional<qint64> TExistingNumbers::Find(const CadastralNumber& number) const {
    const auto found = m_ids.constFind(CadastralNoKey(number));
    if (found == m_ids.constEnd()) return std::nullopt;
    return *found;
}

void TExistingNumbers::Add(const CadastralNumber& number, qint64 id) {
    const quint64 key = CadastralNoKey(number);
    if (!m_ids.contains(key)) m_ids.insert(key, id);
}
