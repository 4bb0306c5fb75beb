#include "common/excel/SheetReader.h"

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
        throw ReadError(QStringLiteral("Файл не удается открыть (он занят другой программой или нет права "
                                       "на чтение): ") + file.errorString());
    switch (Sniff(file)) {
    case Container::Zip:
        return std::make_unique<XlsxSheetReader>(path);
    case Container::Compound:
        throw ReadError(QStringLiteral("Чтение книг Excel еще не реализовано"));
    case Container::Other:
        break;
    }
    throw ReadError(QStringLiteral("Файл не является книгой Excel (.xls или .xlsx)"));
}

} // namespace excel
