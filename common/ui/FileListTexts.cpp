#include "common/ui/FileListTexts.h"

#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace {
// The size and date columns of the file system model.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

QString DateText(const QDateTime& modified) {
    return QLocale().toString(modified, QLocale::ShortFormat);
}

QString SizeText(qint64 bytes) {
    return QLocale().formattedDataSize(bytes);
}

// The widest of the texts in the view's font, every digit written as the widest digit.
int WidestWidth(const QFontMetrics& metrics, const QStringList& texts) {
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    int width = 0;
    for (QString text : texts) {
        std::replace_if(
            text.begin(), text.end(), [](QChar c) { return c.isDigit(); }, widest);
        width = std::max(width, metrics.horizontalAdvance(text));
    }
    return width;
}

// A date with two-digit fields.
QStringList LongestDates() {
    return {DateText(QDateTime(QDate(2000, 12, 28), QTime(20, 58)))};
}

// The most digits each unit is written with: 1023 bytes, and just under 1024 of every larger unit.
QStringList LongestSizes() {
    QStringList texts{SizeText(1023)};
    for (qint64 unit = qint64(1) << 10; unit <= (qint64(1) << 50); unit <<= 10)
        texts << SizeText(unit * 1023 + unit * 99 / 100);
    return texts;
}

// Widens the column to the text width given, plus the margins a cell keeps.
void FitColumn(QTreeView& view, int column, int textWidth) {
    // A cell's text keeps the style's focus margin on either side (and a pixel more each).
    const int margins = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    QHeaderView* header = view.header();
    const int needed = std::max(textWidth + margins, header->sectionSizeHint(column));
    if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
}
} // namespace

QVariant FileListTexts::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files && index.isValid()) {
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn) return DateText(files->lastModified(source));
        // A folder shows no size.
        if (index.column() == kSizeColumn && !files->isDir(source)) return SizeText(files->size(source));
    }
    return QIdentityProxyModel::data(index, role);
}

void FileListTexts::FitColumns(QTreeView& view) {
    const QFontMetrics metrics = view.fontMetrics();
    FitColumn(view, kSizeColumn, WidestWidth(metrics, LongestSizes()));
    FitColumn(view, kDateColumn, WidestWidth(metrics, LongestDates()));
}
