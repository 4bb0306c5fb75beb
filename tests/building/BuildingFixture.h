#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A fresh copy of the building template, as the new-database command makes one, in a folder of
// its own.
inline QString CopyBuildingTemplate(const QTemporaryDir& dir, const QString& name = QStringLiteral("project.oks")) {
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), path)) qFatal("cannot copy the building template");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}
