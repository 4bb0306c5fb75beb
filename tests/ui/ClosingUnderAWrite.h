#pragma once

// The commands that close or reopen a program's project, and the window's close, tried from inside
// a write that the program runs on its window thread while that thread handles events (the land
// program's duplicate marks, the building program's delete-all of objects). Meanwhile the progress
// window is the application's modal window and the commands' buttons, «Выход» among them, are off.
// A command that reaches the window all the same (as a timer, a posted event or a shortcut would)
// does nothing and asks nothing, and the window does not close, whether the window system or the
// program's own exit asks: the write ends whole with its usual words, its project still open. The
// progress window's stop is the way out: the write stops part-way, with its own words for what it
// did where it has any (the land marks stop without a word), and the file holds what it did. Once
// the write has ended the window system's close closes the window.
//
// Each row starts from the program's project, opened again through the program when a row before it
// left another file open, nothing open or the window closed, and a failure of its own set-up fails
// that row in words: a faulty command fails its own row and the test runs to its end.

#include "ProgramRun.h"

#include "common/db/DatabaseFile.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/formNewDB.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <qpa/qwindowsysteminterface.h>

#include <exception>
#include <functional>

enum class ClosingCommand { Open, Recent, New, SaveAs, Compaction, Exit, WindowClose };

// A write of the program on its project, as the test runs it.
struct PumpedWrite {
    std::function<void()> start;                // starts the write; returns once it has ended
    std::function<bool()> ready;                // far enough to be tried (unset: once it writes)
    std::function<qint64(const QString&)> done; // the items it has done, as the project file holds them
    qint64 total = 0;                           // the items it does when nothing stops it
    std::function<QString(qint64)> tells; // its words for the items it did, after the user's stop ("": none)
    QStringList toldWhenDone;                   // what it says when nothing stopped it
};

// The column "command" of a table of ClosingCommand cases.
inline void AddClosingCommandRows() {
    QTest::addColumn<int>("command");
    QTest::newRow("open") << int(ClosingCommand::Open);
    QTest::newRow("recent list") << int(ClosingCommand::Recent);
    QTest::newRow("new database") << int(ClosingCommand::New);
    QTest::newRow("save as") << int(ClosingCommand::SaveAs);
    QTest::newRow("compaction") << int(ClosingCommand::Compaction);
    QTest::newRow("exit") << int(ClosingCommand::Exit);
    QTest::newRow("window close") << int(ClosingCommand::WindowClose);
}

inline QToolButton* ClosingCommandButton(const TDatabaseMainWindow* window, ClosingCommand command) {
    switch (command) {
    case ClosingCommand::Open:
    case ClosingCommand::Recent:
        return window->tbOpen;
    case ClosingCommand::New:
        return window->tbNewBase;
    case ClosingCommand::SaveAs:
        return window->tbSave;
    case ClosingCommand::Compaction:
        return window->tbCompress;
    case ClosingCommand::Exit:
    case ClosingCommand::WindowClose:
        break;
    }
    return window->tbExit;
}

// The close of the window as the window system sends it (its frame's close button, the window
// manager); true when the window took it.
inline bool CloseFromTheWindowSystem(TDatabaseMainWindow* window) {
    return QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window->windowHandle());
}

inline void RunClosingCommand(TDatabaseMainWindow* window, ClosingCommand command) {
    switch (command) {
    case ClosingCommand::Open:
        window->tbOpenClick();
        break;
    case ClosingCommand::Recent:
        window->RecentItemClick(1);
        break;
    case ClosingCommand::New:
        window->tbNewBaseClick();
        break;
    case ClosingCommand::SaveAs:
        window->tbSaveClick();
        break;
    case ClosingCommand::Compaction:
        window->tbCompressClick();
        break;
    case ClosingCommand::Exit:
        window->tbExitClick();
        break;
    case ClosingCommand::WindowClose:
        CloseFromTheWindowSystem(window);
        break;
    }
}

// A row's start: the window shown on `project`, logged into as `admin`, with nothing of `leftovers`
// beside it, whatever the rows before left (another file open, nothing open, a login never
// answered, the window closed). Fails in words when that cannot be had.
inline void StartFromTheProject(TDatabaseMainWindow* window, const TDatabaseModule& module, const QString& project,
                                const QStringList& leftovers, const Pair& admin) {
    if (!window->isVisible()) {
        window->show();
        QVERIFY2(QTest::qWaitForWindowExposed(window), "the window closed by a row before could not be shown again");
    }
    {
        // A login step left pending by an opening inside a row before runs first.
        const auto logins = AnswerLogins({admin});
        QTRY_VERIFY2_WITH_TIMEOUT(!window->Timer->isActive(), "a login step left pending does not end", kLoginWaitMs);
    }
    if (!module.IsConnected() || !SameFilePath(TDatabaseModule::DatabasePath(), project) || !module.MayWrite() ||
        !window->WindowEnabled) {
        qsizetype recent = window->RecentFiles.indexOf(project);
        if (recent < 0) {
            window->RecentFiles << project;
            recent = window->RecentFiles.size() - 1;
        }
        window->RecentItemClick(int(recent));
        STEP(WaitForLogin(window, {admin}));
        QVERIFY2(module.IsConnected() && SameFilePath(TDatabaseModule::DatabasePath(), project) && module.MayWrite(),
                 qPrintable(QStringLiteral("the project could not be opened again for its administrator; open: ") +
                            TDatabaseModule::DatabasePath()));
    }
    for (const QString& left : leftovers) {
        db::RemoveDatabaseFiles(left);
        QVERIFY2(!QFileInfo::exists(left), qPrintable(QStringLiteral("cannot remove ") + left));
    }
}

// Runs the write `prepare` sets up on `project` and tries `closing` at its first look at the user's
// input once it is ready, its transaction open; with `userStops` the user then presses the progress
// window's stop. `other` is another project of the program, offered by the open dialog and second
// in the recent list; `admin` the pair that logs into either. Every dialog a command that ran would
// bring up is answered, so that it shows instead of holding the test.
inline void CheckClosingInsideAWrite(ProgramRun& run, TDatabaseMainWindow* window, const TDatabaseModule& module,
                                     ClosingCommand closing, const QString& project, const QString& other,
                                     const Pair& admin, const std::function<PumpedWrite()>& prepare,
                                     bool userStops = false) {
    const QString copy = QFileInfo(other).dir().filePath(QStringLiteral("copy.") + QFileInfo(other).suffix());
    STEP(StartFromTheProject(window, module, project, {copy, module.BackupPathOf(project)}, admin));
    // The row's own set-up: a refusal ends this row, in words, not the whole test program.
    PumpedWrite write;
    try {
        write = prepare();
    } catch (const std::exception& error) {
        QFAIL(qPrintable(QStringLiteral("the set-up could not write: ") + ErrorText(error)));
    }

    window->RecentFiles.insert(1, other);
    const auto forgetOther = qScopeGuard([&] { window->RecentFiles.removeAll(other); });
    run.RestartBoxes();
    run.requests.clear();
    run.chosen = QStringList{closing == ClosingCommand::SaveAs ? copy : other};
    const auto logins = AnswerLogins({admin});
    ModalDriver<TfrmNewDB> newDatabase([](TfrmNewDB* dialog, int) { dialog->reject(); });

    bool tried = false;
    bool offered = true;
    qsizetype asked = 0; // the boxes shown before the write began (its question)
    const QWidget* modal = nullptr;
    QTimer attempt;
    QObject::connect(&attempt, &QTimer::timeout, [&] {
        if (tried || !frmProgress->isVisible() || !module.ADOKadastrConnection.inTransaction() ||
            (write.ready && !write.ready()))
            return;
        tried = true;
        asked = run.boxes->shown().size();
        modal = QApplication::activeModalWidget();
        offered = ClosingCommandButton(window, closing)->isEnabled();
        RunClosingCommand(window, closing);
        if (userStops) QTest::mouseClick(frmProgress->bt, Qt::LeftButton);
    });
    attempt.start(0);
    write.start();
    attempt.stop();
    QVERIFY(tried);

    // The window stayed, and the write said what it did in its own words: the file holds that.
    QVERIFY(window->isVisible());
    qint64 done = 0;
    try {
        done = write.done(project);
    } catch (const std::exception& error) {
        QFAIL(qPrintable(QStringLiteral("the project cannot be read: ") + ErrorText(error)));
    }
    const QStringList told = run.boxes->texts().mid(asked);
    if (userStops) {
        QVERIFY2(done > 0 && done < write.total, qPrintable(QString::number(done)));
        QCOMPARE(told.join(u'|'), write.tells(done));
    } else {
        QCOMPARE(told.join(u'|'), write.toldWhenDone.join(u'|'));
        QCOMPARE(done, write.total);
    }
    // Nothing was asked (no dialog, no file, no login), and the project stayed open, uncompacted.
    QCOMPARE(run.requests.size(), 0);
    QCOMPARE(newDatabase.calls, 0);
    QCOMPARE(logins->calls, 0);
    QVERIFY(!QFileInfo::exists(copy));
    QVERIFY(!QFileInfo::exists(module.BackupPathOf(project)));
    QVERIFY(module.IsConnected());
    QCOMPARE(TDatabaseModule::DatabasePath(), project);
    // Nor was the command offered: the progress window was modal, the command's button off.
    QCOMPARE(modal, frmProgress);
    QVERIFY(!offered);
    QVERIFY(window->ToolBar->isEnabled());
    if (closing != ClosingCommand::Exit && closing != ClosingCommand::WindowClose) return;
    // Once the write has ended, the same close from the window system closes the window; it is
    // shown again for the row that follows.
    QVERIFY(CloseFromTheWindowSystem(window));
    QVERIFY(!window->isVisible());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}
