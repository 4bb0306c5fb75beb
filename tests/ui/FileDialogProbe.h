#pragma once

// Looks at what a file dialog does to the locks a database connection holds: the POSIX locks
// the kernel lists for this process, and a standard dialog shown until it has listed a folder.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

// This process's POSIX locks as /proc/locks lists them ("READ 12345 fe:00:4711 128 128"),
// sorted, each lock once; empty when the kernel gives no such list. The kernel at times lists
// one range of this process twice (seen about one run in thirty, already before any dialog was
// shown) and later once: the file stays protected while its range is held at all.
inline QStringList HeldPosixLocks() {
    QFile file(QStringLiteral("/proc/locks"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QStringList held;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 12345 fe:00:4711 128 128"
        const QStringList fields = QString::fromLatin1(line).simplified().split(u' ');
        if (fields.size() >= 8 && fields[1] == QLatin1String("POSIX") && fields[4] == pid)
            held << fields.mid(3).join(u' ');
    }
    held.sort();
    held.removeDuplicates();
    return held;
}

inline bool ProcLocksReadable() {
    return QFile(QStringLiteral("/proc/locks")).open(QIODevice::ReadOnly);
}

// Shows the dialog in `folder` (as a user who browses there) until its model has read the
// folder's entries, then closes it. False when the folder was not listed in time.
inline bool ListFolderIn(QFileDialog& dialog, const QString& folder) {
    dialog.setDirectory(folder);
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return false;
    const QString path = QDir(folder).absolutePath();
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    const bool listed = QTest::qWaitFor(
        [&] {
            for (const QList<QVariant>& args : loaded)
                if (QDir(args.at(0).toString()).absolutePath() == path) return true;
            return false;
        },
        10000);
    // Every row's icon and type, as a detail view would show them.
    const QModelIndex parent = model->index(path);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        model->data(model->index(row, 0, parent), Qt::DecorationRole);
        model->data(model->index(row, 2, parent), Qt::DisplayRole);
    }
    QCoreApplication::processEvents();
    dialog.reject();
    return listed;
}
