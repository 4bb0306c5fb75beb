#include "common/ui/FileChooser.h"

#include "common/db/Connection.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileListTexts.h"
#include "common/ui/FileNameIconProvider.h"
#include "common/ui/GuiThreadCall.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeView>

#include <mutex>

namespace {

std::mutex chooserMutex;
FileChooserHandler& CurrentChooser() {
    static FileChooserHandler chooser;
    return chooser;
}

// A folder of this run that holds nothing.
QString EmptyFolder() {
    static const QTemporaryDir folder;
    return folder.isValid() ? folder.path() : QDir::rootPath();
}

// A folder opens as it is; a file name selects that file in its folder; a path whose folder is
// missing starts in the working folder.
void GoToStartPath(QFileDialog& dialog, const QString& startPath) {
    const QFileInfo start(QDir::current(), startPath);
    if (!startPath.isEmpty() && start.isDir()) {
        dialog.setDirectory(start.absoluteFilePath());
        return;
    }
    const QFileInfo folder(start.absolutePath());
    dialog.setDirectory(!startPath.isEmpty() && folder.isDir() ? folder.absoluteFilePath()
                                                               : QDir::currentPath());
    if (!startPath.isEmpty()) dialog.selectFile(start.fileName());
}

QStringList ShowStandardDialog(const FileDialogRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = CreateStandardFileDialog(request);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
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
        // A file to be written is never a database that a connection holds.
        if (request.kind == FileDialogKind::SaveFile && !chosen.isEmpty() &&
            db::IsOpenDatabaseFile(chosen.first())) {
            AppMessageBox(
                QStringLiteral("Файл %1 открыт в программе как база данных: записать в него нельзя.")
                    .arg(QDir::toNativeSeparators(chosen.first())),
                AppMsg::Error);
            chosen.clear();
        }
    });
    return chosen;
}

QString First(const QStringList& paths) {
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

std::unique_ptr<QFileDialog> CreateStandardFileDialog(const FileDialogRequest& request) {
    // One provider for every dialog of the run, made in the GUI thread on first use and kept to
    // the end (a dialog's model may still ask it while the dialog is destroyed).
    static auto* const iconProvider = new FileNameIconProvider;
    // The dialog lists its first folder while it is constructed, with Qt's own provider: it starts
    // in a folder with nothing to list and goes to the requested place once the provider is set.
    auto dialog = std::make_unique<QFileDialog>(request.parent, request.caption, EmptyFolder(),
                                                QtFileFilter(request.filter));
    // A platform's own dialog would guess types from the files' content.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(iconProvider);
    dialog->setProxyModel(new FileListTexts(dialog.get()));
    if (auto* details = dialog->findChild<QTreeView*>()) FileListTexts::FitColumns(*details);
    switch (request.kind) {
    case FileDialogKind::OpenFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::OpenFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogKind::SaveFile:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.asksBeforeReplacing);
        break;
    case FileDialogKind::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!request.defaultSuffix.isEmpty()) dialog->setDefaultSuffix(request.defaultSuffix);
    GoToStartPath(*dialog, request.startPath);
    return dialog;
}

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
                       const QString& defaultSuffix, QWidget* parent, bool asksBeforeReplacing) {
    return First(
        Choose({FileDialogKind::SaveFile, caption, startPath, filter, defaultSuffix, parent, asksBeforeReplacing}));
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
