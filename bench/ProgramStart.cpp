/*
 * Brings a program to the state it has after an administrator's login, without a login: settings
 * file, module and window, shared dialogs, tabs, database and account, in that order.
 */
#include "bench/ProgramStart.h"

#include "common/dialogs/DatabaseMainWindow.h"
#include "common/dialogs/DatabaseModule.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/kladr/formTreeKLADR.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace bench {

bool StartProgram(const ProgramStart& program, const QString& path, const QDir& folder,
                  const std::function<void()>& createTabs) {
    SetProgramSettingsFile(folder.filePath(QStringLiteral("settings.ini")));
    const auto [module, window] = program.create();
    frmTreeKLADR = new TfrmTreeKLADR(window);
    frmProgress = new TfrmProgress(window, program.progressButton);
    createTabs();
    if (!module->OpenDatabase(path, true)) return false;
    // As after the login: the splash and login timer never fires while a benchmark lets the
    // events run.
    window->Timer->stop();
    // Stopping ends the pending run; disconnecting also keeps a later start of the timer from
    // reaching the window.
    QObject::disconnect(window->Timer, nullptr, window, nullptr);
    window->WindowEnabled = true;
    module->SettleAccount(ProjectAccount::Administrator);
    if (program.opened) program.opened();
    window->resize(1400, 900);
    window->show();
    // Delivers the events that showing the window queued, before the caller goes on.
    QApplication::processEvents();
    return true;
}

} // namespace bench
