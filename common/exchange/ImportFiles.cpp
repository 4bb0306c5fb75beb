/*
 * Turns the user's choice of a path into the files of an import run, and runs a prepared worker
 * for one file while the shared progress dialog blocks the caller.
 */
#include "common/exchange/ImportFiles.h"

#include "common/ui/Worker.h"
#include "common/ui/formProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

QStringList ImportFileList(const QString& path, bool wholeFolder, const QString& pattern) {
    // The single path goes back as given, without a look at the disk or at the pattern.
    if (!wholeFolder) return {path};
    const QDir folder = QFileInfo(QDir::fromNativeSeparators(path)).absoluteDir();
    QStringList paths;
    for (const QString& name :
         folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

QString ImportFileName(const QString& path) {
    return QFileInfo(QDir::fromNativeSeparators(path)).fileName();
}

void RunImportWorker(Worker& worker, const QString& path) {
    frmProgress->setWindowTitle(QStringLiteral("Загрузка файла: ") + ImportFileName(path));
    frmProgress->pb->setRange(0, 3);
    frmProgress->pb->setValue(0);
    frmProgress->Label->setText(QStringLiteral("Инициализация... Может потребоваться несколько минут."));
    worker.SetProgressDialog(frmProgress);
    worker.start();
    frmProgress->exec();
    // The dialog may close on the thread's end before the last lines were handed over.
    worker.wait();
    // Must follow wait(): once the thread has ended it can post nothing more, so this one call
    // empties the worker's queue. Events for other receivers stay queued.
    QCoreApplication::sendPostedEvents(&worker);
}
