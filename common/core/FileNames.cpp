/*
 * Makes a text fit for a file name, by replacing the forbidden characters, which keeps its length,
 * or by dropping them.
 */
#include "common/core/FileNames.h"

namespace {

bool isForbidden(QChar c) {
    // The literal's terminating zero is an element too; the loop passes over it.
    static constexpr char16_t kForbidden[] = u"\\/:*?\"<>|";
    for (char16_t f : kForbidden)
        if (f != 0 && c.unicode() == f) return true;
    return false;
}

} // namespace

QString CleanFileName(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (isForbidden(c)) c = u'_';
    return out;
}

QString StripFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        if (!isForbidden(c)) out += c;
    return out;
}
