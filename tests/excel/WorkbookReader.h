#pragma once

// Reads back what the workbook writers wrote, for the tests: cell values, merged ranges, number
// formats, frozen panes, the filter, page setup and page header of sheet 1. An .xlsx is read from
// its package (minizip + pugixml); an .xls through libfreexl for the values and by walking its
// BIFF8 records for the rest.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <freexl.h>
#include <minizip/unzip.h>
#include <pugixml.hpp>

#include <cstring>
#include <map>
#include <optional>
#include <vector>

struct SheetContent {
    bool ok = false;
    QHash<QString, QString> texts;   // "A1" -> text
    QHash<QString, double> numbers;  // "A1" -> number
    QHash<QString, QString> formats; // "A1" -> number format code of the cell ("" general)
    QHash<QString, QString> dates;   // .xls: "A1" -> the date libfreexl reads in a date cell ("2023-03-18")
    QStringList merges;              // "A1:B2", in the order written
    QString autoFilter;              // "A3:G3"
    QStringList filterButtons;       // .xls: the cells the filter's drop-down objects stand on
    int filterButtonCount = 0;       // .xls: the count the sheet declares (AUTOFILTERINFO)
    int drawingGroupShapes = 0;      // .xls: the shapes the workbook's drawing group counts
    int freezeRows = 0;
    int freezeCols = 0;
    bool landscape = false;
    int fitWide = 0;
    int fitTall = 0;
    QString pageHeader;
    QString printTitles; // as the file gives it
    int rows = 0;        // used rows
    QHash<int, double> rowHeights; // 0-based row -> points, the rows written with a height
};

inline QString CellRef(int row, int col) { // 0-based
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

inline QByteArray ZipEntry(const QString& path, const char* name) {
    unzFile zip = unzOpen64(path.toUtf8().constData());
    if (!zip) return {};
    QByteArray data;
    if (unzLocateFile(zip, name, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[65536];
        int got;
        while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, got);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}

inline SheetContent ReadXlsx(const QString& path) {
    SheetContent out;
    pugi::xml_document sheet, styles, book;
    const QByteArray sheetXml = ZipEntry(path, "xl/worksheets/sheet1.xml");
    const QByteArray stylesXml = ZipEntry(path, "xl/styles.xml");
    const QByteArray bookXml = ZipEntry(path, "xl/workbook.xml");
    if (!sheet.load_buffer(sheetXml.constData(), size_t(sheetXml.size())) ||
        !styles.load_buffer(stylesXml.constData(), size_t(stylesXml.size())) ||
        !book.load_buffer(bookXml.constData(), size_t(bookXml.size())))
        return out;
    std::map<int, QString> numFmts = {{0, QString()}, {49, QStringLiteral("@")}};
    for (auto f : styles.select_nodes("//numFmts/numFmt"))
        numFmts[f.node().attribute("numFmtId").as_int()] = QString::fromUtf8(f.node().attribute("formatCode").value());
    std::vector<QString> xfFormats;
    for (auto xf : styles.select_nodes("//cellXfs/xf"))
        xfFormats.push_back(numFmts[xf.node().attribute("numFmtId").as_int()]);
    for (auto row : sheet.select_nodes("//sheetData/row")) {
        out.rows = std::max(out.rows, row.node().attribute("r").as_int());
        if (row.node().attribute("customHeight").as_bool())
            out.rowHeights[row.node().attribute("r").as_int() - 1] = row.node().attribute("ht").as_double();
        for (auto c : row.node().children("c")) {
            const QString ref = QString::fromUtf8(c.attribute("r").value());
            const int style = c.attribute("s").as_int();
            out.formats[ref] = style < int(xfFormats.size()) ? xfFormats[size_t(style)] : QString();
            const QString type = QString::fromUtf8(c.attribute("t").value());
            if (type == u"inlineStr") out.texts[ref] = QString::fromUtf8(c.child("is").child("t").text().get());
            else if (type == u"str" || type == u"s") out.texts[ref] = QString::fromUtf8(c.child("v").text().get());
            else if (c.child("v")) out.numbers[ref] = c.child("v").text().as_double();
        }
    }
    for (auto m : sheet.select_nodes("//mergeCells/mergeCell"))
        out.merges << QString::fromUtf8(m.node().attribute("ref").value());
    out.autoFilter = QString::fromUtf8(sheet.select_node("//autoFilter").node().attribute("ref").value());
    const pugi::xml_node pane = sheet.select_node("//sheetView/pane").node();
    if (QByteArray(pane.attribute("state").value()) == "frozen") {
        out.freezeCols = pane.attribute("xSplit").as_int();
        out.freezeRows = pane.attribute("ySplit").as_int();
    }
    const pugi::xml_node setup = sheet.select_node("//pageSetup").node();
    out.landscape = QByteArray(setup.attribute("orientation").value()) == "landscape";
    if (sheet.select_node("//sheetPr/pageSetUpPr[@fitToPage='1']")) {
        out.fitWide = setup.attribute("fitToWidth").as_int(1);
        out.fitTall = setup.attribute("fitToHeight").as_int(1);
    }
    out.pageHeader = QString::fromUtf8(sheet.select_node("//headerFooter/oddHeader").node().text().get());
    out.printTitles =
        QString::fromUtf8(book.select_node("//definedName[@name='_xlnm.Print_Titles']").node().text().get());
    out.ok = true;
    return out;
}

// --- .xls -----------------------------------------------------------------------------------

// The Workbook stream of a compound file, following its allocation chains as any reader must.
inline QByteArray WorkbookStream(const QByteArray& file) {
    auto u32 = [&](qint64 at) { return at + 4 <= file.size() ? qFromLittleEndian<quint32>(file.constData() + at) : 0xFFFFFFFEu; };
    auto sector = [](quint32 s) { return qint64(s + 1) * 512; };
    if (file.size() < 512 || std::memcmp(file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) return {};
    std::vector<quint32> fatSectors;
    for (int i = 0; i < 109; ++i)
        fatSectors.push_back(u32(76 + 4 * i));
    for (quint32 d = u32(68), n = u32(72); n > 0 && d < 0xFFFFFFFAu; --n) {
        for (int i = 0; i < 127; ++i)
            fatSectors.push_back(u32(sector(d) + 4 * i));
        d = u32(sector(d) + 4 * 127);
    }
    fatSectors.resize(u32(44));
    auto next = [&](quint32 s) { return u32(sector(fatSectors.at(s / 128)) + 4 * (s % 128)); };
    QByteArray dir;
    for (quint32 s = u32(48); s < 0xFFFFFFFAu; s = next(s))
        dir += file.mid(sector(s), 512);
    for (int e = 0; e * 128 < dir.size(); ++e) {
        const char* entry = dir.constData() + e * 128;
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(entry),
                                                std::max(0, qFromLittleEndian<quint16>(entry + 64) / 2 - 1));
        if (name != u"Workbook") continue;
        const quint32 size = qFromLittleEndian<quint32>(entry + 120);
        QByteArray stream;
        for (quint32 s = qFromLittleEndian<quint32>(entry + 116); s < 0xFFFFFFFAu && stream.size() < qint64(size); s = next(s))
            stream += file.mid(sector(s), 512);
        return stream.left(size);
    }
    return {};
}

inline QString Biff8Text16(const char* p, int* used = nullptr) {
    const int chars = qFromLittleEndian<quint16>(p);
    const bool wide = p[2] & 1;
    QString text;
    for (int i = 0; i < chars; ++i)
        text += wide ? QChar(qFromLittleEndian<quint16>(p + 3 + 2 * i)) : QChar(uchar(p[3 + i]));
    if (used) *used = 3 + chars * (wide ? 2 : 1);
    return text;
}

// The cell anchors of the shapes in an MSODRAWING record's office drawing records, in order.
inline void DrawingAnchors(const char* p, const char* end, QStringList& anchors) {
    while (p + 8 <= end) {
        const bool isContainer = (qFromLittleEndian<quint16>(p) & 0x000F) == 0x000F;
        const quint16 type = qFromLittleEndian<quint16>(p + 2);
        const quint32 len = qFromLittleEndian<quint32>(p + 4);
        if (isContainer) { // its children follow; a drawing's container runs on into later records
            p += 8;
            continue;
        }
        if (type == 0xF010 && p + 8 + 10 <= end)
            anchors << CellRef(qFromLittleEndian<quint16>(p + 8 + 6), qFromLittleEndian<quint16>(p + 8 + 2));
        p += 8 + qint64(len);
    }
}

// Whether an OBJ record is a combo box that serves as a filter's drop-down.
inline bool IsFilterDropDown(const char* d, const char* end) {
    if (d + 6 > end || qFromLittleEndian<quint16>(d) != 0x0015 || qFromLittleEndian<quint16>(d + 4) != 0x0014) return false;
    for (const char* p = d; p + 4 <= end;) {
        const quint16 ft = qFromLittleEndian<quint16>(p);
        if (ft == 0x0000) break;
        if (ft == 0x0013) // the list: a formula's size (none here), lines, selection, then its flags
            return p + 12 <= end && qFromLittleEndian<quint16>(p + 4) == 0 && quint8(p[11]) == 0x03;
        p += 4 + qFromLittleEndian<quint16>(p + 2);
    }
    return false;
}

inline SheetContent ReadXls(const QString& path) {
    SheetContent out;
    const void* handle = nullptr;
    if (freexl_open(path.toUtf8().constData(), &handle) != FREEXL_OK) return out;
    unsigned int rows = 0;
    unsigned short cols = 0;
    freexl_select_active_worksheet(handle, 0);
    freexl_worksheet_dimensions(handle, &rows, &cols);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
            const QString ref = CellRef(int(r), c);
            if (v.type == FREEXL_CELL_INT) out.numbers[ref] = v.value.int_value;
            else if (v.type == FREEXL_CELL_DOUBLE) out.numbers[ref] = v.value.double_value;
            else if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                out.texts[ref] = QString::fromUtf8(v.value.text_value);
            else if (v.type == FREEXL_CELL_DATE || v.type == FREEXL_CELL_DATETIME)
                out.dates[ref] = QString::fromUtf8(v.value.text_value);
        }
    freexl_close(handle);
    out.rows = int(rows);

    // The records freexl does not tell: formats of the cells, merges, panes, page setup, names.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray stream = WorkbookStream(file.readAll());
    std::map<int, QString> formats = {{0, QString()}, {49, QStringLiteral("@")}};
    std::vector<int> xfFormat;
    bool frozen = false;
    QStringList anchors;
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 len = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        const char* d = stream.constData() + at + 4;
        at += 4 + len;
        if (type == 0 && len == 0) break; // padding after the last record
        switch (type) {
        case 0x041E:
            formats[qFromLittleEndian<quint16>(d)] = Biff8Text16(d + 2);
            break;
        case 0x00E0:
            xfFormat.push_back(qFromLittleEndian<quint16>(d + 2));
            break;
        case 0x0203: case 0x0204: case 0x0201: {
            const int xf = qFromLittleEndian<quint16>(d + 4);
            const QString ref = CellRef(qFromLittleEndian<quint16>(d), qFromLittleEndian<quint16>(d + 2));
            out.formats[ref] = xf < int(xfFormat.size()) ? formats[xfFormat[size_t(xf)]] : QString();
            // libfreexl gives a date cell as a text: its number is taken from the record.
            if (type == 0x0203 && len >= 14) {
                const quint64 bits = qFromLittleEndian<quint64>(d + 6);
                double value;
                std::memcpy(&value, &bits, 8);
                out.numbers[ref] = value;
            }
            break;
        }
        case 0x00E5:
            for (int i = 0; i < qFromLittleEndian<quint16>(d); ++i) {
                const char* m = d + 2 + 8 * i;
                out.merges << CellRef(qFromLittleEndian<quint16>(m), qFromLittleEndian<quint16>(m + 4)) + u':' +
                                  CellRef(qFromLittleEndian<quint16>(m + 2), qFromLittleEndian<quint16>(m + 6));
            }
            break;
        case 0x0208:
            out.rowHeights[qFromLittleEndian<quint16>(d)] = (qFromLittleEndian<quint16>(d + 6) & 0x7FFF) / 20.0;
            break;
        case 0x023E:
            frozen = qFromLittleEndian<quint16>(d) & 0x0008;
            break;
        case 0x0041:
            if (frozen) {
                out.freezeCols = qFromLittleEndian<quint16>(d);
                out.freezeRows = qFromLittleEndian<quint16>(d + 2);
            }
            break;
        case 0x00A1:
            out.landscape = !(qFromLittleEndian<quint16>(d + 10) & 0x0002);
            out.fitWide = qFromLittleEndian<quint16>(d + 6);
            out.fitTall = qFromLittleEndian<quint16>(d + 8);
            break;
        case 0x0014:
            if (len) out.pageHeader = Biff8Text16(d);
            break;
        case 0x009D:
            out.filterButtonCount = qFromLittleEndian<quint16>(d);
            break;
        case 0x00EB: // the group's container, then its first record: next shape number, clusters, shapes
            if (len >= 28) out.drawingGroupShapes = int(qFromLittleEndian<quint32>(d + 16 + 8));
            break;
        case 0x00EC:
            DrawingAnchors(d, d + len, anchors);
            break;
        case 0x005D:
            if (IsFilterDropDown(d, d + len) && !anchors.isEmpty()) out.filterButtons << anchors.last();
            break;
        case 0x0018: {
            // A built-in name: its number stands after the 14 bytes of the record's head and the
            // name's flag byte; its formula is one or two areas of the sheet.
            const quint8 code = quint8(d[15]);
            const char* f = d + 16;
            QStringList areas;
            for (const char* p = f; p < f + qFromLittleEndian<quint16>(d + 4); ++p) {
                if (quint8(*p) != 0x3B) continue;
                areas << CellRef(qFromLittleEndian<quint16>(p + 3), qFromLittleEndian<quint16>(p + 7)) + u':' +
                             CellRef(qFromLittleEndian<quint16>(p + 5), qFromLittleEndian<quint16>(p + 9));
                p += 10;
            }
            if (code == 0x0D && !areas.isEmpty()) out.autoFilter = areas.first();
            if (code == 0x07) out.printTitles = areas.join(u',');
            break;
        }
        default:
            break;
        }
    }
    out.ok = !stream.isEmpty();
    return out;
}
