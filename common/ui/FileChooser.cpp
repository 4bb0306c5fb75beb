#include "common/ui/FileChooser.h"

#include "common/ui/GuiThreadCall.h"

#include <QFileDialog>

#include <mutex>

namespace {

std::mutex chooserMutex;
FileChooserHandler& CurrentChooser() {
    static FileChooserHandler chooser;
    return chooser;
}

QStringList ShowStandardDialog(const FileDialogRequest& request) {
    QFileDialog dialog(request.parent, request.caption, request.startPath, QtFileFilter(request.filter));
    switch (request.kind) {
    case FileDialogKind::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogKind::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case FileDialogKind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QStringList Choose(FileDialogRequest request) {
    QStringList chosen;
    CallInGuiThread([&] {
        FileChooserHandler chooser;
        {
            std::lock_guard lock(chooserMutex);
            chooser = CurrentChooser();
        }
        chosen = chooser ? chooser(request) : ShowStandardDialog(request);
    });
    return chosen;
}

QString First(const QStringList& paths) {
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

FileChooserHandler SetFileChooserHandler(FileChooserHandler handler) {
    std::lock_guard lock(chooserMutex);
    std::swap(CurrentChooser(), handler);
    return handler;
}

QString ChooseOpenFile(const QString& caption, const QString& startPath, const QString& filter,
                       QWidget* parent) {
    return First(Choose({FileDialogKind::OpenFile, caption, startPath, filter, QString(), parent}));
}

QStringList ChooseOpenFiles(const QString& caption, const QString& startPath, const QString& filter,
                            QWidget* parent) {
    return Choose({FileDialogKind::OpenFiles, caption, startPath, filter, QString(), parent});
}

QString ChooseSaveFile(const QString& caption, const QString& startPath, const QString& filter,
                       const QString& defaultSuffix, QWidget* parent) {
    return First(Choose({FileDialogKind::SaveFile, caption, startPath, filter, defaultSuffix, parent}));
}

QString ChooseFolder(const QString& caption, const QString& startPath, QWidget* parent) {
    return First(Choose({FileDialogKind::Folder, caption, startPath, QString(), QString(), parent}));
}

QString QtFileFilter(const QString& filter) {
    if (!filter.contains(u'|')) return filter;
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Qt reads the patterns from the brackets, blank-separated: the name's own bracket
        // (often written with ';') is replaced by the pattern part.
        QString name = parts[i].trimmed();
        if (name.endsWith(u')') && name.contains(u'(')) name = name.left(name.lastIndexOf(u'(')).trimmed();
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        entries.append(name + QStringLiteral(" (") + patterns + u')');
    }
    return entries.join(QStringLiteral(";;"));
}
