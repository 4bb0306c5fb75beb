#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// windows-1251, the code page of the valuation lists, the exported XML and
// the ANSI text files. One table of our own, so it works the same whatever
// codecs the Qt build carries.

// Every byte decodes to a character (0x98, unassigned in the code page,
// decodes to U+0098 so that it survives a round trip).
QString DecodeCp1251(QByteArrayView bytes);

// A character the code page cannot hold is written as a decimal numeric
// character reference "&#N;" of its code point (a surrogate pair gives one
// reference). A lone surrogate is not a character and becomes "&#65533;".
QByteArray EncodeCp1251(QStringView text);

// True when EncodeCp1251 would need no character reference.
bool IsCp1251Encodable(QStringView text);
