/*
 * Finds a searched text in a cell's text and replaces the part found. TextMatches and ReplaceMatch
 * both rest on matchPosition, which turns the mode into a start position or -1, so they agree on
 * where a match lies.
 */
#include "common/core/TextMatch.h"

namespace {

Qt::CaseSensitivity sensitivity(bool caseSensitive) {
    return caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Where find begins in cell for the mode, -1 when it does not match there.
qsizetype matchPosition(const QString& cell, const QString& find, TextMatchMode mode, bool caseSensitive) {
    const Qt::CaseSensitivity cs = sensitivity(caseSensitive);
    switch (mode) {
    case TextMatchMode::AnyPart:
        // indexOf finds an empty text at 0, so without this test an empty find would match every
        // cell.
        return find.isEmpty() ? -1 : cell.indexOf(find, 0, cs);
    case TextMatchMode::WholeField:
        return cell.compare(find, cs) == 0 ? 0 : -1;
    case TextMatchMode::FieldStart:
        return cell.startsWith(find, cs) ? 0 : -1;
    }
    return -1;
}

} // namespace

bool TextMatches(const QString& cell, const QString& find, TextMatchMode mode, bool caseSensitive) {
    if (cell.isEmpty() && find.isEmpty()) return true;
    return matchPosition(cell, find, mode, caseSensitive) >= 0;
}

QString ReplaceMatch(const QString& cell, const QString& find, const QString& replacement, TextMatchMode mode,
                     bool caseSensitive) {
    // Decided before any search, so an empty cell is filled whatever find holds.
    if (cell.isEmpty()) return replacement;
    if (find.isEmpty()) return cell;
    const qsizetype at = matchPosition(cell, find, mode, caseSensitive);
    if (at < 0) return cell;
    // For AnyPart, "bc" in "abcabc" is found at 1 with length 2, so replacing it by "X" gives
    // "aXabc".
    const qsizetype length = mode == TextMatchMode::WholeField ? cell.size() : find.size();
    return QString(cell).replace(at, length, replacement);
}

std::optional<bool> ParseYesNo(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(u"Да", Qt::CaseInsensitive) == 0) return true;
    if (trimmed.compare(u"Нет", Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}
