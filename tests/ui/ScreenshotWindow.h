#pragma once

// What the pictures of both programs in their own main windows share: the window shown at the
// screen's size and a database opened as the administrator sees it after the login.
#include "tests/fixtures/AdministratorSession.h"
#include "common/dialogs/DatabaseMainWindow.h"
#include "common/dialogs/DatabaseModule.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/formSplash.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

// Shows the main window over the whole screen; the program never ends on its own.
inline void ShowScreenshotWindow(TDatabaseMainWindow* window) {
    window->EndProgramHandler = [] {};
    window->setGeometry(0, 0, 1366, 768); // an X server without a window manager maximizes nothing
    window->show();
}

// Opens the database in the running program with every tab loaded; the idle timer stays stopped,
// so no login dialog comes over the picture.
inline void OpenScreenshotDatabase(TDatabaseMainWindow* window, TDatabaseModule* module, const QString& path) {
    window->Timer->stop();
    if (!module->OpenDatabase(path, true)) QApplication::exit(1);
    window->LoadTabs();
    window->Timer->stop();
    module->SettleAccount(ProjectAccount::Administrator);
    window->WindowEnabled = true;
    CloseSplash();
}

inline void GrabScreen(const QString& picture) {
    QApplication::primaryScreen()->grabWindow(0).save(picture);
}
