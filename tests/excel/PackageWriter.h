/*
 * Builds a zip package from an in-memory list of named parts. SheetXml wraps cell rows in a
 * worksheet, WorkbookParts surrounds that XML with the parts a workbook needs, and WritePackage
 * stores the list in its order. Between the last two steps a caller may replace, add or drop
 * parts. Names and contents go in as given, with no escaping or checking, so malformed XML reaches
 * the package unchanged.
 */
#pragma once

// Zip packages made part by part, for workbooks no writer makes on its own: hand-written sheet
// XML, damaged parts, zip bombs.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <minizip/zip.h>

#include <functional>
#include <utility>
#include <vector>

struct PackagePart {
    QByteArray name;
    QByteArray content;
    // When set, the part's content is this many bytes produced by `chunk` (for large parts).
    qint64 generatedSize = 0;
    // Must be set when generatedSize is not zero, and must return non-empty pieces, because the
    // write loop advances by the size of each piece.
    std::function<QByteArray()> chunk = {};
};

inline bool WritePackage(const QString& path, const std::vector<PackagePart>& parts) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const PackagePart& part : parts) {
        zip_fileinfo info{};
        // The final 1 turns on zip64 for the entry, which a part of 4 GiB or more needs. Once ok
        // is false, the remaining parts are skipped.
        ok = ok && zipOpenNewFileInZip64(zip, part.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_BEST_SPEED, 1) == ZIP_OK;
        if (part.generatedSize) {
            // Pieces are written whole, so the total rounds up: a size of 100 with 64-byte pieces
            // stores 128 bytes.
            for (qint64 written = 0; ok && written < part.generatedSize;) {
                const QByteArray piece = part.chunk();
                ok = zipWriteInFileInZip(zip, piece.constData(), unsigned(piece.size())) == ZIP_OK;
                written += piece.size();
            }
        } else {
            ok = ok && zipWriteInFileInZip(zip, part.content.constData(), unsigned(part.content.size())) == ZIP_OK;
        }
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose comes first in the condition so that the handle is released even after a part has
    // failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The parts of a minimal workbook around the given sheet XML (and shared strings, styles and a
// workbook element of the caller's when given).
inline std::vector<PackagePart> WorkbookParts(const QByteArray& sheetXml, const QByteArray& sharedStrings = {},
                                              const QByteArray& styles = {}, const QByteArray& workbookPr = {}) {
    QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)";
    // A relationship is added under the same condition as its part below, so neither appears
    // without the other.
    if (!sharedStrings.isEmpty())
        rels += R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    // The leading slash makes this target absolute within the package; the other targets here
    // resolve against xl/.
    if (!styles.isEmpty())
        rels += R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/xl/styles.xml"/>)";
    rels += "</Relationships>";
    std::vector<PackagePart> parts = {
        {"_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)"},
        {"xl/workbook.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
                                workbookPr + R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet1.xml", sheetXml},
    };
    if (!sharedStrings.isEmpty()) parts.push_back({"xl/sharedStrings.xml", sharedStrings});
    if (!styles.isEmpty()) parts.push_back({"xl/styles.xml", styles});
    return parts;
}

// An empty dimension leaves the element out altogether.
inline QByteArray SheetXml(const QByteArray& sheetData, const QByteArray& dimension = {}) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           (dimension.isEmpty() ? QByteArray() : "<dimension ref=\"" + dimension + "\"/>") + "<sheetData>" +
           sheetData + "</sheetData></worksheet>";
}
