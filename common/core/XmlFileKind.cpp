/*
 * Recognises XML files by plain byte searches, without an XML parser. For the kinds, kindOfFile
 * reads the head of a file and passes it to one of the two head functions, which cut it with
 * textOfHead and test markers in a fixed order. The doctype check walks the prolog in chunks
 * instead, since comments there may be of any length.
 */
#include "common/core/XmlFileKind.h"

#include <QFile>

#include <algorithm>

namespace {

// The head up to its first zero byte.
QByteArrayView textOfHead(QByteArrayView head) {
    head = head.first(std::min<qsizetype>(head.size(), kXMLFileHeadSize));
    const qsizetype zero = head.indexOf('\0');
    return zero < 0 ? head : head.first(zero);
}

int kindOfFile(const QString& path, int (*kindOfHead)(QByteArrayView)) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    // The bytes read live until the call returns, so the view of them stays valid; an empty file
    // gives -1.
    return kindOfHead(file.read(kXMLFileHeadSize));
}

} // namespace

int LandXMLKindOfHead(QByteArrayView head) {
    const QByteArrayView text = textOfHead(head);
    if (text.contains("Ground_Rating")) return 0;
    if (!text.contains("ListForRating")) return -1;
    // The closing quote is part of the marker, so Version="01.1" is not taken for 01.
    if (text.contains("Version=\"01\"")) return 1;
    if (text.contains("Version=\"01.1\"")) return 2;
    if (text.contains("Version=\"02\"") || text.contains("Version=\"03\"") || text.contains("Version=\"04\""))
        return 4;
    return -1;
}

int BuildingXMLKindOfHead(QByteArrayView head) {
    const QByteArrayView text = textOfHead(head);
    if (text.contains("Ground_Rating")) return 0;
    if (text.contains("ListForRating")) return 1;
    return -1;
}

int GetXMLFileKind(const QString& path) {
    return kindOfFile(path, LandXMLKindOfHead);
}

int GetBuildingXMLFileKind(const QString& path) {
    return kindOfFile(path, BuildingXMLKindOfHead);
}

bool XMLFileHoldsDoctype(const QString& path) {
    constexpr qint64 kChunk = 64 * 1024;
    constexpr QByteArrayView kDoctype("<!DOCTYPE");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray text = file.read(kChunk);
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // The unread rest of the text and the file's next chunk; false at the file's end.
    const auto readMore = [&] {
        const QByteArray next = file.read(kChunk);
        if (next.isEmpty()) return false;
        // Drops what was already passed, so a long comment does not pile up in memory.
        text = text.sliced(std::min(at, text.size())) + next;
        at = 0;
        return true;
    };
    // Moves past the first `end` from `at` on; false when the file ends first.
    const auto skipPast = [&](QByteArrayView end) {
        for (;;) {
            const qsizetype found = text.indexOf(end, at);
            if (found >= 0) {
                at = found + end.size();
                return true;
            }
            // With 100 bytes held and "-->" sought, at becomes 98: the last two bytes may be its
            // "--".
            at = std::max(at, text.size() - end.size() + 1); // the tail may begin `end`
            if (!readMore()) return false;
        }
    };
    for (;;) {
        for (;;) {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
                ++at;
            // Telling a doctype needs nine bytes; after each further read blanks are skipped
            // again, and at the file's end a shorter rest is judged as it is.
            if (text.size() - at >= kDoctype.size() || !readMore()) break;
        }
        const QByteArrayView rest = QByteArrayView(text).sliced(at);
        if (rest.startsWith("<?")) {
            at += 2;
            if (!skipPast("?>")) return false;
        } else if (rest.startsWith("<!--")) {
            // Past all four characters, so that the dashes of "<!--" cannot serve as those of
            // "-->".
            at += 4;
            if (!skipPast("-->")) return false;
        } else {
            return rest.startsWith(kDoctype);
        }
    }
}
