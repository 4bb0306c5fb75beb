/*
 * Keeps a layout's styles without duplicates, settles the height of a row and picks the writer for
 * a file format.
 */
#include "common/excel/ExcelSheet.h"

#include "common/excel/XlsSheetWriter.h"
#include "common/excel/XlsxSheetWriter.h"

namespace excel {

int SheetLayout::StyleIndex(const CellStyle& style) {
    for (size_t i = 0; i < Styles.size(); ++i)
        if (Styles[i] == style) return int(i);
    // Styles are appended here, so indexes handed out earlier keep their meaning.
    Styles.push_back(style);
    return int(Styles.size()) - 1;
}

std::optional<double> SheetLayout::RowHeight(int row) const {
    if (const auto own = RowHeights.find(row); own != RowHeights.end()) return own->second;
    // A default of zero or less counts as no height.
    if (DefaultRowHeight > 0) return DefaultRowHeight;
    return std::nullopt;
}

std::unique_ptr<SheetWriter> OpenSheetWriter(FileFormat format, const QString& path, const SheetLayout& layout) {
    if (format == FileFormat::Xls) return std::make_unique<XlsSheetWriter>(path, layout);
    return std::make_unique<XlsxSheetWriter>(path, layout);
}

} // namespace excel
