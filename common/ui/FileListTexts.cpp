#include "common/ui/FileListTexts.h"

#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace {
// The date column of the file system model.
constexpr int kDateColumn = 3;

QString DateText(const QDateTime& modified) {
    return QLocale().toString(modified, QLocale::ShortFormat);
}

// The longest date text in the view's font: every digit of a date in two-digit fields written
// as the widest digit.
int WidestDateWidth(const QFontMetrics& metrics) {
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    QString text = DateText(QDateTime(QDate(2000, 12, 28), QTime(20, 58)));
    std::replace_if(
        text.begin(), text.end(), [](QChar c) { return c.isDigit(); }, widest);
    return metrics.horizontalAdvance(text);
}
} // namespace

QVariant FileListTexts::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files && index.isValid() && index.column() == kDateColumn)
        return DateText(files->lastModified(mapToSource(index)));
    return QIdentityProxyModel::data(index, role);
}

void FileListTexts::FitDateColumn(QTreeView& view) {
    // A cell's text keeps the style's focus margin on either side (and a pixel more each).
    const int margins = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    QHeaderView* header = view.header();
    const int needed =
        std::max(WidestDateWidth(view.fontMetrics()) + margins, header->sectionSizeHint(kDateColumn));
    if (header->sectionSize(kDateColumn) < needed) header->resizeSection(kDateColumn, needed);
}
