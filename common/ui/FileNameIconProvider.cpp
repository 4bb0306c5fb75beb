/*
 * Answers a file dialog's questions about icons and type names from four icons fetched once from
 * the application's style and from Qt's MIME database, asked by name. Both icon overloads only
 * hand out those members, so the constructor is the one place that touches the style and needs a
 * QApplication. type() falls back from root and folder to a known extension and then to the bare
 * suffix.
 */
#include "common/ui/FileNameIconProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

FileNameIconProvider::FileNameIconProvider()
    : m_folderIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      m_fileIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon)),
      m_driveIcon(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon)),
      m_computerIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)) {}

QIcon FileNameIconProvider::icon(IconType type) const {
    switch (type) {
    case Computer:
        return m_computerIcon;
    case Drive:
    case Network:
        return m_driveIcon;
    case Desktop:
    case Trashcan:
    case Folder:
        return m_folderIcon;
    case File:
        break;
    }
    return m_fileIcon;
}

QIcon FileNameIconProvider::icon(const QFileInfo& info) const {
    // A root is a directory too, so it is tested first; otherwise it would get the folder icon.
    if (info.isRoot()) return m_driveIcon;
    return info.isDir() ? m_folderIcon : m_fileIcon;
}

QString FileNameIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot()) return QStringLiteral("Диск");
    if (info.isDir()) return QStringLiteral("Папка");
    // Types known by the name's extension only; the file itself is never read.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(info.fileName());
    if (!types.isEmpty() && !types.first().comment().isEmpty()) return types.first().comment();
    const QString suffix = info.suffix();
    // suffix() is what follows the last dot: an unknown "plan.v2.qqz" gives "Файл qqz".
    return suffix.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл ") + suffix;
}
