#include "common/core/XmlFileKind.h"

#include <QFile>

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
    return kindOfHead(file.read(kXMLFileHeadSize));
}

} // namespace

int LandXMLKindOfHead(QByteArrayView head) {
    const QByteArrayView text = textOfHead(head);
    if (text.contains("Ground_Rating")) return 0;
    if (!text.contains("ListForRating")) return -1;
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
