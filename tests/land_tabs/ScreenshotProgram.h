#pragma once

// What the pictures of the land program share: a database made from the template and the real
// program opening it as the administrator sees it after the login.
#include "common/db/Connection.h"
#include "land/DataMode.h"
#include "land/StartUp.h"
#include "land/WndMain.h"
#include "tests/ui/ScreenshotWindow.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

// Copies the template to path (replacing a file there) and runs sql on it; false when the copy
// fails.
inline bool MakeScreenshotDatabase(const QString& templateFile, const QString& path, const QString& sql) {
    QFile::remove(path);
    if (!QFile::copy(templateFile, path)) return false;
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Connection(path).exec(sql);
    return true;
}

// Opens the database in the running program with every tab loaded, no login dialog over it.
inline void OpenScreenshotDatabase(const QString& path) {
    OpenScreenshotDatabase(WndMain, dm, path);
}
