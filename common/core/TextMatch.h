#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// How a searched text is compared with the text of a cell.
enum class TextMatchMode {
    AnyPart = 0,    // the cell contains the text
    WholeField = 1, // the cell is the text
    FieldStart = 2, // the cell begins with the text
};

// Whether a cell's text matches the searched text. Two empty texts always match; otherwise an
// empty searched text matches only empty cells, except from the start of the field, where every
// cell begins with it. Without caseSensitive both texts are compared in upper case.
bool TextMatches(const QString& cell, const QString& find, TextMatchMode mode, bool caseSensitive);

// The cell's text with its matched part replaced: the first occurrence of find (AnyPart), the
// whole text (WholeField) or its beginning (FieldStart), compared as TextMatches compares. An
// empty cell becomes the replacement; a cell without a match, or a non-empty cell searched for
// the empty text, is returned as it is.
QString ReplaceMatch(const QString& cell, const QString& find, const QString& replacement, TextMatchMode mode,
                     bool caseSensitive);

// "Да" or "Нет" in any letter case, blanks around allowed; anything else gives no value.
std::optional<bool> ParseYesNo(QStringView text);
