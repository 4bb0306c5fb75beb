#include "common/excel/SheetReader.h"

#include "common/excel/XlsSheetReader.h"
#include "common/excel/XlsxSheetReader.h"

#include <QFile>
#include <QFileInfo>

namespace excel {

namespace {

enum class Container { Zip, Compound, Other };

Container Sniff(QFile& file) {
    const QByteArray head = file.peek(8);
    if (head.startsWith("PK\x03\x04")) return Container::Zip;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return Container::Compound;
    return Container::Other;
}

} // namespace

std::unique_ptr<SheetReader> SheetReader::Open(const QString& path) {
    const QFileInfo info(path);
    // The office suite's owner file beside an open workbook: a few bytes naming who holds it.
    if (info.fileName().startsWith(QLatin1String("~$")))
        throw ReadError(QStringLiteral("Файл является файлом блокировки открытой книги, а не книгой Excel"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReadError::CannotOpen(file.errorString());
    switch (Sniff(file)) {
    case Container::Zip:
        return std::make_unique<XlsxSheetReader>(path);
    case Container::Compound:
        return std::make_unique<XlsSheetReader>(path);
    case Container::Other:
        break;
    }
    throw ReadError::NotWorkbook();
}

} // namespace excel
