#include "common/ui/ProtocolFile.h"

#include "common/core/Cp1251.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include <QFileInfo>
#include <QListWidget>
#include <QSaveFile>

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

void AppendProtocolLines(QListWidget* list, const QStringList& lines) {
    if (lines.isEmpty()) return;
    list->addItems(lines);
    list->setCurrentRow(list->count() - 1);
}
