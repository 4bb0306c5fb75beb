#pragma once

// The commands that close or reopen a program's project, tried from inside a write that the
// program runs on its window thread while that thread handles events (the land program's
// duplicate marks, the building program's delete-alls), as a timer, a posted event or a shortcut
// would reach them. Meanwhile the progress window is the application's modal window and
// the commands' buttons are off. A command that reaches the window all the same does nothing and
// asks nothing: the write ends whole, its project still open, and no engine's text is shown. The
// exit asks the write to stop: it stops, says in its own words what it did (and the file holds
// exactly that), and the window closes after.

#include "ProgramRun.h"

#include "common/dialogs/formNewDB.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

enum class ClosingCommand { Open, Recent, New, SaveAs, Compaction, Exit };

// A write of the program on its project, as the test runs it.
struct PumpedWrite {
    std::function<void()> start;                // starts the write; returns once it has ended
    std::function<bool()> ready;                // far enough to be tried (unset: once it writes)
    std::function<qint64(const QString&)> done; // the items it has done, as the project file holds them
    qint64 total = 0;                           // the items it does when nothing stops it
    std::function<QString(qint64)> tells;       // its words for the items it did, after a stop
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
        break;
    }
    return window->tbExit;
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
    }
}

// Runs `write` and tries `closing` at its first look at the user's input once it is ready, its
// transaction open. `other` is another project of the program, offered by the open dialog and
// second in the recent list; `admin` the pair that logs into either. Every dialog a command that
// ran would bring up is answered, so that it shows instead of holding the test.
inline void CheckClosingInsideAWrite(ProgramRun& run, TDatabaseMainWindow* window, const TDatabaseModule& module,
                                     ClosingCommand closing, const QString& other, const Pair& admin,
                                     const PumpedWrite& write) {
    const QString path = TDatabaseModule::DatabasePath();
    const QString copy = QFileInfo(other).dir().filePath(QStringLiteral("copy.") + QFileInfo(other).suffix());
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
    });
    attempt.start(0);
    write.start();
    attempt.stop();
    QVERIFY(tried);

    // The write said what it did in its own words, and the file holds that.
    const qint64 done = write.done(path);
    const QStringList told = run.boxes->texts().mid(asked);
    if (closing == ClosingCommand::Exit) {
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
    QVERIFY(!QFileInfo::exists(module.BackupPathOf(path)));
    QVERIFY(module.IsConnected());
    QCOMPARE(TDatabaseModule::DatabasePath(), path);
    // Nor was the command offered: the progress window was modal, the command's button off.
    QCOMPARE(modal, frmProgress);
    QVERIFY(!offered);
    if (closing != ClosingCommand::Exit) {
        QVERIFY(window->isVisible());
        QVERIFY(window->ToolBar->isEnabled());
        return;
    }
    // The exit comes once the write has said what it did.
    QTRY_VERIFY(!window->isVisible());
    // Shown again for what the test does next.
    window->show();
    QTRY_VERIFY(window->isVisible());
}
