#include "common/ui/ProtocolFile.h"

#include "common/core/Cp1251.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include <QFileInfo>
#include <QListWidget>
#include <QSaveFile>

#include <algorithm>

void SaveProtocolLines(const QStringList& lines, QWidget* parent) {
    QString path = ChooseSaveFile(QString(), QString(), QStringLiteral("Текстовые файлы (*.txt)|*.txt"),
                                  QStringLiteral("txt"), parent);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".txt");
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(EncodeCp1251(text)) < 0 || !file.commit())
        AppMessageBox(QStringLiteral("Ошибка при записи файла ") + path + QStringLiteral(": ") + file.errorString(),
                      AppMsg::Error);
}

QStringList ProtocolListLines(const QListWidget* list) {
    QStringList lines;
    lines.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

namespace {
const char* const kWidestChars = "protocolWidestChars";
const char* const kWidestPixels = "protocolWidestPixels";
} // namespace

// The list keeps its rows of one size (long protocols stay quick to show), and the list measures
// that size on its last row: the last row carries the width of the widest line, so that no line
// is cut and the list scrolls sideways to the end of each.
void AppendProtocolLines(QListWidget* list, const QStringList& lines) {
    if (lines.isEmpty()) return;
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A list emptied for a new run starts measuring anew.
    if (list->count() == 0) {
        list->setProperty(kWidestChars, 0);
        list->setProperty(kWidestPixels, 0);
    }
    QListWidgetItem* last = list->count() > 0 ? list->item(list->count() - 1) : nullptr;
    list->addItems(lines);
    qsizetype widestChars = list->property(kWidestChars).toLongLong();
    int widest = list->property(kWidestPixels).toInt();
    // Measuring every line of a long protocol would cost more than its showing: only the lines
    // near the longest yet in characters may be the widest in pixels.
    const QFontMetrics metrics = list->fontMetrics();
    for (const QString& line : lines) {
        if (line.size() * 5 < widestChars * 4) continue;
        widestChars = std::max(widestChars, line.size());
        widest = std::max(widest, metrics.horizontalAdvance(line) + 2 * metrics.averageCharWidth());
    }
    list->setProperty(kWidestChars, qlonglong(widestChars));
    list->setProperty(kWidestPixels, widest);
    if (last) last->setData(Qt::SizeHintRole, QVariant());
    QListWidgetItem* newLast = list->item(list->count() - 1);
    const int height = std::max(list->sizeHintForRow(list->count() - 1), metrics.height() + 2);
    newLast->setSizeHint(QSize(widest, height));
    list->setCurrentRow(list->count() - 1);
}
