#include "common/exchange/SettlementFinder.h"

#include "common/db/Connection.h"
#include "common/db/Statement.h"

namespace {

constexpr int kKLADRLength = 13;

} // namespace

TSettlementFinder::TSettlementFinder(db::Connection& connection, Classifier classifier, int placeholderMO,
                                     const char* idColumn)
    : m_connection(connection), m_classifier(std::move(classifier)), m_placeholderMO(placeholderMO) {
    // The id column is one of the two names the callers pass, never outside text.
    db::Statement rows(m_connection, QStringLiteral("SELECT %1, KLADR FROM Posels ORDER BY %1")
                                         .arg(QLatin1StringView(idColumn)));
    while (rows.step())
        if (!rows.isNull(1) && !m_posels.contains(rows.columnText(1)))
            m_posels.insert(rows.columnText(1), rows.columnInt(0));
}

bool TSettlementFinder::InRegion(const QString& code) const {
    return m_classifier.tree && m_classifier.tree->Contains(code);
}

TSettlementFinder::Settlement TSettlementFinder::Create(const QString& code) {
    m_connection.execute(QStringLiteral("INSERT INTO Posels (KLADR, MOsID) VALUES (?, ?)"),
                         {code, m_placeholderMO});
    const int id = int(m_connection.lastInsertId());
    m_posels.insert(code, id);
    return {id, code};
}

std::optional<TSettlementFinder::Settlement> TSettlementFinder::FindOrCreate(const QString& code) {
    if (InRegion(code)) return Create(code);
    const auto alt = m_classifier.altNames.constFind(code);
    if (alt == m_classifier.altNames.constEnd()) return std::nullopt;
    const QString& newCode = *alt;
    if (newCode.size() != kKLADRLength) return std::nullopt;
    if (const auto found = Find(newCode)) return Settlement{*found, newCode};
    if (InRegion(newCode)) return Create(newCode);
    return std::nullopt;
}
