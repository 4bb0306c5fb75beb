#pragma once

#include <QString>
#include <QStringList>

class Worker;

// What the import dialogs share of a run over files: which files a run takes, and how each file's
// worker runs under the progress dialog.

// The files of a run: the path itself, or every file of its folder whose name matches `pattern`
// (such as "*.xml"), in name order. Hidden and system files are taken too, as a user sees them in
// the folder dialog.
QStringList ImportFileList(const QString& path, bool wholeFolder, const QString& pattern);

// The name a protocol and the progress dialog show for a path: the file name without its folder.
QString ImportFileName(const QString& path);

// Starts a worker made and filled by the caller and waits for it in the modal progress dialog,
// which shows "Загрузка файла: " and the file's name, takes the worker's progress and closes at
// its end. Returns when the thread has ended and every protocol line it reported has been
// delivered.
void RunImportWorker(Worker& worker, const QString& path);
