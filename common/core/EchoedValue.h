#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A value of the input as a protocol line or a message quotes it. Input can be of any size (a
// list may hold an attribute of fifty megabytes); a line must stay readable and cheap to show and
// save, so a value is quoted up to kEchoedLength characters and "…" stands for the rest. A
// character is never split: a pair of surrogates is kept or dropped whole.
inline constexpr qsizetype kEchoedLength = 60;

QString EchoedValue(QStringView value);
// The same for UTF-8, cut before it is converted, so that a huge value is never converted whole.
QString EchoedValue(QByteArrayView utf8);
