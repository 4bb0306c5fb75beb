#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The four numbers of a cadastral number: district, area, block and plot.
struct CadastralNumber {
    int district = 0;
    int area = 0;
    int block = 0;
    int plot = 0;
};

// The three numbers of a cadastral block.
struct CadastralBlockNumber {
    int district = 0;
    int area = 0;
    int block = 0;
};

// Reads "a:b:c:d". Each number is digits only, blanks around it allowed; the
// district and area have at most 2 significant digits, the block at most 7 and
// the plot at most 6, so that the normal form fits its 20-character column.
// A sign, an empty number, a fifth part or any other text refuses the whole
// number rather than being dropped, so that "…:123/1" never reads as "…:123".
// Typed, listed, sheet and stored numbers are all read so.
std::optional<CadastralNumber> ParseCadastralNo(QStringView text);

// "%02d:%02d:%07d:%04d": zero-padded, never cut.
QString FormatCadastralNo(const CadastralNumber& number);
// The same text in Latin-1, for the imports that bind it as it is.
QByteArray NormalCadastralNoText(const CadastralNumber& number);

// The number as one integer, ordered as its four numbers are (the key of the imports' lists of
// numbers).
quint64 CadastralNoKey(const CadastralNumber& number);

// ParseCadastralNo then FormatCadastralNo; an empty text when the text is no
// cadastral number.
QString NormalizeCadastralNo(QStringView text);
// Whether ParseCadastralNo reads the text as a number.
bool IsCadastralNo(QStringView text);

// Reads a cadastral block "a:b:c" with the same rules.
std::optional<CadastralBlockNumber> ParseCadastralBlock(QStringView text);

// The text taken apart at colons into four trimmed parts, as the forms show
// them. Parts 1 to 3 end at a colon, part 4 at a further colon or the end;
// anything behind a fourth colon is ignored. No value when fewer than four
// parts are found or one of them is empty (tested before trimming).
std::optional<std::array<QString, 4>> SplitCadastralNo(QStringView text);
