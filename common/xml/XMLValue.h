#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Value kinds of attributes and leaf elements. Each turns the raw UTF-8 text
// of a node into its value and back. The raw text is null when the node is
// absent; an absent or empty node is a null value, which only the text kind
// accepts (as the empty text). A failed conversion throws EXMLDocError with
// "Could not convert variant of type (..) into type (..)" or, for a number
// out of range, "Overflow while converting variant of type (..) into type (..)".

enum class XMLValueKind { None, Text, Integer, Unsigned, Boolean };

struct XMLText {
    using Value = QString;
    using Param = const QString&;
    static constexpr XMLValueKind Kind = XMLValueKind::Text;
    static QString FromRaw(const char* raw) { return QString::fromUtf8(raw ? raw : ""); }
    static QByteArray ToRaw(const QString& value) { return value.toUtf8(); }
};

// 32-bit signed integer: optional blanks around, optional sign, decimal digits.
struct XMLInteger {
    using Value = qint32;
    using Param = qint32;
    static constexpr XMLValueKind Kind = XMLValueKind::Integer;
    static qint32 FromRaw(const char* raw);
    static QByteArray ToRaw(qint32 value) { return QByteArray::number(value); }
};

// 32-bit unsigned integer; a negative number is out of range.
struct XMLUnsigned {
    using Value = quint32;
    using Param = quint32;
    static constexpr XMLValueKind Kind = XMLValueKind::Unsigned;
    static quint32 FromRaw(const char* raw);
    static QByteArray ToRaw(quint32 value) { return QByteArray::number(value); }
};

// Boolean: the words true and false in any letter case, or a number (zero
// is false, any other value true). Written as "true" or "false".
struct XMLBoolean {
    using Value = bool;
    using Param = bool;
    static constexpr XMLValueKind Kind = XMLValueKind::Boolean;
    static bool FromRaw(const char* raw);
    static QByteArray ToRaw(bool value) { return value ? "true" : "false"; }
};
