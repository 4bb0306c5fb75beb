#pragma once

// What the pictures of the land program share: a database made from the template and the real
// program opening it as the administrator sees it after the login.
#include "common/db/Connection.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/formSplash.h"
#include "land/DataMode.h"
#include "land/StartUp.h"
#include "land/WndMain.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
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

// Opens the database in the running program with every tab loaded; the idle timer stays stopped,
// so no login dialog comes over the picture.
inline void OpenScreenshotDatabase(const QString& path) {
    WndMain->Timer->stop();
    if (!dm->OpenDatabase(path, true)) QApplication::exit(1);
    WndMain->LoadTabs();
    WndMain->Timer->stop();
    RestrictedMode = false;
    WndMain->WindowEnabled = true;
    CloseSplash();
}

inline void GrabScreen(const QString& picture) {
    QApplication::primaryScreen()->grabWindow(0).save(picture);
}
