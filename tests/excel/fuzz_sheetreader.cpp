// libFuzzer targets of the workbook readers, built with clang by -DPRATINA_FUZZ=ON:
//   fuzz_xlsx: the input's first byte chooses a part of a small .xlsx package (sheet, shared
//              strings, styles, workbook) and the rest of the input becomes that part;
//   fuzz_xls:  the input is a whole .xls file.
// Every input must end in rows or one excel::ReadError.

#include "PackageWriter.h"

#include "common/excel/SheetReader.h"

#include <QCoreApplication>
#include <QDir>

#include <cstddef>
#include <cstdint>

namespace {

void ReadEverything(const QString& path) {
    try {
        const auto reader = excel::SheetReader::Open(path);
        excel::SheetRow row;
        while (reader->NextRow(row)) {
        }
    } catch (const excel::ReadError&) {
    }
}

QString InputPath(const char* extension) {
    return QDir::temp().filePath(QStringLiteral("fuzz-sheetreader-%1.%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(extension)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if FUZZ_XLSX
    if (size < 1) return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    std::vector<PackagePart> parts = WorkbookParts(
        SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>45000</v></c></row>)", "A1:B1"),
        R"(<sst><si><t>один</t></si></sst>)",
        R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)");
    static const char* const kTargets[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml"};
    const QByteArray target = kTargets[data[0] % 4];
    for (PackagePart& part : parts)
        if (part.name == target) part.content = input;
    const QString path = InputPath("xlsx");
    if (!WritePackage(path, parts)) return 0;
#else
    const QString path = InputPath("xls");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
#endif
    ReadEverything(path);
    return 0;
}
