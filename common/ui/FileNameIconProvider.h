#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>

// Icons and type names of the file dialogs, told from a file's name and kind alone. Qt's own
// provider reads a file's first bytes to guess its type; on Linux the closing of that read drops
// every POSIX lock the process holds on the file, so listing the folder of an open database
// would release SQLite's locks on it and its -wal and -shm files. This provider opens no file.
// The icons are made once in the GUI thread: the dialog's model asks from its own thread.
class FileNameIconProvider : public QAbstractFileIconProvider {
public:
    FileNameIconProvider();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QIcon m_folderIcon;
    QIcon m_fileIcon;
    QIcon m_driveIcon;
    QIcon m_computerIcon;
};
