#pragma once

// Steps and checks of a program test on a full volume, shared by both programs: a folder beside
// the project whose room is used up for the program's own files (ByteBudgetFiles) and for the
// engine's (ByteBudgetVfs), the exports written there, and a project left there by an instance
// that ended without its own exit.

#include "ProgramRun.h"

#include "common/db/Statement.h"
#include "common/dialogs/DatabaseMainWindow.h"
#include "common/exchange/formSaveXML.h"
#include "common/ui/AppMessageBox.h"

#include "tests/fixtures/ByteBudgetFiles.h"
#include "tests/fixtures/ByteBudgetVfs.h"
#include "tests/fixtures/DialogTyping.h"
#include "tests/fixtures/GridTyping.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

// What the project needs for its XML export.
inline const char* const kExportProjectSql =
    "UPDATE ProjectData SET Date = 45292, DateDoc = 45292, SenderName = 'Отдел', RecipientKod = '123456789012';";

// The folder of the full volume in the run's folder, made empty.
inline QString FullVolume(const ProgramRun& run) {
    QDir folder(run.tmp.filePath(QStringLiteral("full")));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path();
}

// The words of a full disk before what could not be written.
inline QString DiskFullText(const QString& notWritten) {
    return QStringLiteral("Недостаточно места на диске.\n\nНе удалось записать файл \"%1\".")
        .arg(QDir::toNativeSeparators(notWritten));
}

// Clicks an Excel export tool, answers the file chooser with `file` on a full volume, and checks
// that the one message says the disk is full, naming the workbook `written` (the file chosen, or
// the first of its numbered parts).
inline void CheckExcelExportToAFullDisk(ProgramRun& run, QToolButton* tool, const QString& file,
                                        const QString& written) {
    const QString folder = FullVolume(run);
    const QString path = QDir(folder).filePath(written);
    run.RestartBoxes();
    run.chosen = QStringList{QDir(folder).filePath(file)};
    {
        const ByteBudgetFiles::Scope full(folder, 0);
        tool->click();
    }
    QCOMPARE(run.boxes->texts(), QStringList{DiskFullText(path)});
    QVERIFY(!QFileInfo::exists(path));
}

// Runs the XML export of `dialog` (shown by `tool`) into parts of a few plots each on a volume
// with room for one part: the message says the disk is full, names the part that could not be
// written and the one written before it, which stays whole.
inline void CheckXMLExportToAFullDisk(ProgramRun& run, QToolButton* tool, TfrmSaveXML* dialog) {
    const QString folder = FullVolume(run);
    const QString first = QDir(folder).filePath(QStringLiteral("COST_0001.xml"));
    const QString second = QDir(folder).filePath(QStringLiteral("COST_0002.xml"));
    run.RestartBoxes();
    run.chosen = QStringList{first};
    {
        const ByteBudgetFiles::Scope full(folder, 4096);
        QVERIFY(InModalDialog(tool, dialog, [&] {
            dialog->Limits = {1, 1, 1}; // a part after every plot
            QTest::mouseClick(dialog->bbExport, Qt::LeftButton);
        }));
    }
    QCOMPARE(run.boxes->texts(), QStringList{QStringLiteral("Ошибка при выгрузке данных в XML!!!\n") +
                                             DiskFullText(second) +
                                             QStringLiteral("\n\nФайлы, записанные до ошибки, остались на диске "
                                                            "(1):\nCOST_0001.xml")});
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("COST_0001.xml")});
    QFile part(first);
    QVERIFY(part.open(QIODevice::ReadOnly));
    QVERIFY(part.readAll().trimmed().endsWith("</LandValuation>"));
}

// Leaves a copy of the open project on the full volume as an instance that ended without its own
// exit leaves it (its lock behind, held by a process that is gone), opens it through the window's
// open command with no room left, logging in as `admin`, and checks that it opens without a word.
// The project opened before is then opened again from the recent list.
inline void CheckProjectOfACrashedInstanceOpensOnAFullDisk(ProgramRun& run, TDatabaseMainWindow* window,
                                                           const QString& extension, const Pair& admin) {
    const QString folder = FullVolume(run);
    const QString copy = QDir(folder).filePath(QStringLiteral("Копия") + extension);
    {
        db::Connection project(TDatabaseModule::DatabasePath(), db::OpenMode::ReadOnly);
        db::Statement vacuum(project, QStringLiteral("VACUUM INTO ?1"));
        vacuum.bind(1, copy);
        vacuum.step();
    }
    // In the journal mode the programs keep their projects in.
    db::Connection(copy).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    {
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), {copy});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        holder.kill();
        holder.waitForFinished();
    }
    QVERIFY(QFileInfo::exists(copy + QStringLiteral(".lock")));
    run.RestartBoxes();
    run.chosen = QStringList{copy};
    {
        const ByteBudgetFiles::Scope full(folder, 0);
        ByteBudgetVfs::Limit(folder, 0);
        const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
        window->tbOpenClick();
        STEP(WaitForLogin(window, {admin}));
        QCOMPARE(run.boxes->texts(), QStringList());
        QCOMPARE(QFileInfo(TDatabaseModule::DatabasePath()), QFileInfo(copy));
    }
    // Back to the project the other cases work on, the first of the recent list after the copy.
    window->RecentItemClick(1);
    STEP(WaitForLogin(window, {admin}));
    QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".lock")));
}

// The words of a full disk under the database.
inline const QString kDatabaseDiskFull =
    QStringLiteral("Недостаточно места на диске.\n\ndatabase or disk is full");

// Everything in the project's database, the journal cut, and no room left on its volume: the next
// commit has nowhere to go.
inline void UseUpTheProjectsRoom() {
    const QString path = TDatabaseModule::DatabasePath();
    {
        db::Connection project(path);
        QCOMPARE(project.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).toInt(), 0);
    }
    ByteBudgetVfs::Limit(QFileInfo(path).absolutePath(), 0);
}

// Types `text` into `field` of the grid's current record with no room left for the project and
// leaves the grid's sheet for `other`: the disk's words, and the sheet stays with the row in
// edit, so that it is not left unwritten. Given up (Escape), the row shows what the file keeps.
inline void CheckRowKeptInEditOnAFullDisk(ProgramRun& run, TDatabaseMainWindow* window, TVantDBGrid* grid,
                                          const char* field, const QString& text, QWidget* other) {
    db::TDataSet* ds = grid->GetDataSource();
    const QVariant stored = ds->fieldByName(QLatin1String(field))->value();
    const auto shownText = [&] {
        return grid->Model()->index(ds->currentViewRow(), GridColumnOf(grid, field)).data().toString();
    };
    const QString shown = shownText();
    QWidget* sheet = window->PageControl->currentWidget();
    const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
    STEP(UseUpTheProjectsRoom());
    run.RestartBoxes();
    QCOMPARE(TypeOnGridCell(grid, field, text).after, text);
    window->PageControl->setCurrentWidget(other);
    QCOMPARE(run.boxes->texts(), QStringList{kDatabaseDiskFull});
    QCOMPARE(window->PageControl->currentWidget(), sheet);
    QCOMPARE(ds->state(), db::TDataSet::State::Edit);

    QWidget* focused =
        grid->EditorVisible() ? grid->Editor()->LineEdit() : static_cast<QWidget*>(grid->View());
    QTest::keyClick(focused, Qt::Key_Escape);
    QCOMPARE(ds->state(), db::TDataSet::State::Browse);
    QCOMPARE(ds->fieldByName(QLatin1String(field))->value(), stored);
    QCOMPARE(shownText(), shown);
}

// Shows the window again when a case before closed it: closing it does not end the tests'
// program, whose event loop they run themselves.
inline void ShowAgainIfClosed(TDatabaseMainWindow* window) {
    if (window->isVisible()) return;
    window->show();
    window->Timer->start();
}

// Types `text` into `field` of the grid's current record, leaves it unposted, uses up the room
// of the project's folder and clicks the window's exit: the window closes, saying that the disk
// is full and that the edited record was not written; the record of `table` whose `key` (as SQL
// names it) the grid's record holds keeps what it stored, read once there is room again.
inline void CheckExitOnAFullDisk(ProgramRun& run, TDatabaseMainWindow* window, TVantDBGrid* grid,
                                 const QString& field, const QString& text, const QString& table,
                                 const QString& key = QStringLiteral("ID")) {
    db::TDataSet* ds = grid->GetDataSource();
    const QVariant id = ds->fieldByName(QString(key).remove(u'"'))->value();
    const QVariant stored = ds->fieldByName(field)->value();
    const QString path = TDatabaseModule::DatabasePath();
    const GridTyping typed = TypeOnGridCell(grid, qPrintable(field), text);
    QCOMPARE(typed.after, text);
    run.RestartBoxes();
    {
        ByteBudgetVfs::Limit(QFileInfo(path).absolutePath(), 0);
        const auto unlimit = qScopeGuard([] { ByteBudgetVfs::Unlimit(); });
        window->tbExit->click();
    }
    QVERIFY(!window->isVisible());
    QCOMPARE(run.boxes->texts(),
             QStringList{kDatabaseDiskFull +
                         QStringLiteral("\n\nПрограмма закрывается без изменений текущей записи: "
                                        "их некуда записать. Все записанные ранее данные "
                                        "остались в файле проекта.")});
    db::Connection project(path, db::OpenMode::ReadOnly);
    QCOMPARE(project.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(field, table, key), {id}),
             stored);
}
