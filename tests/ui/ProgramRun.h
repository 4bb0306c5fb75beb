#pragma once

// The start of a program test that runs one program for all its cases over a project made
// through the program: the program's folder with its template and the address classifier, the
// message boxes and file chooser scripted, the project created through the new-database dialog,
// filled behind the program's back and opened again from the recent list. The program's own
// steps (setting up the application, creating and freeing the program) stay with each program's
// fixture, which calls these in the order the program starts. Beside them, the steps and checks
// the cases of both programs take on a tab: showing it, its grid in edit mode, a command clicked.

#include "ProgramDrivers.h"

#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/dialogs/Accounts.h"
#include "common/dialogs/DatabaseModule.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/TabForm.h"
#include "common/dialogs/formFind.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QScopeGuard>
#include <QStringList>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

struct ProgramRun {
    QTemporaryDir tmp;
    int ended = 0; // how often the program ended instead of closing its window
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    QList<FileDialogRequest> requests; // what the file chooser was asked
    QStringList chosen;                // what the file chooser answers

    QString ProgramFolder() const { return tmp.filePath(QStringLiteral("program")); }
    // Message boxes scripted anew, none shown yet (the old script ends first: one at a time).
    void RestartBoxes() {
        boxes.reset();
        boxes = std::make_unique<ScriptedMessageBoxes>();
    }
};

// Makes the program's folder with a copy of `templateDb` and of the sample classifier.
inline void MakeProgramFolder(const ProgramRun& run, const QString& templateDb, const QString& kladrDb) {
    QVERIFY(run.tmp.isValid());
    const QString program = run.ProgramFolder();
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QFile::copy(templateDb, program + QStringLiteral("/Base.mdb")));
    QVERIFY(QFile::copy(kladrDb, program + QStringLiteral("/KLADR.mdb")));
}

// Quick password hashing, a settings file of the run's own, message boxes answered by script and
// a file chooser that records each request and answers run.chosen.
inline void ScriptProgramSurroundings(ProgramRun& run) {
    SetPasswordHashWork(PasswordHashWork::Least);
    SetProgramSettingsFile(run.tmp.filePath(QStringLiteral("settings.ini")));
    run.boxes = std::make_unique<ScriptedMessageBoxes>();
    SetFileChooserHandler([&run](const FileDialogRequest& request) {
        run.requests << request;
        return run.chosen;
    });
    DefUserName.clear();
}

// Shows the program's window at 1366x768, creates the project `name` through the window with
// `admin` as its administrator, lets `fill` write into it behind the program's back and opens
// it again from the recent list, logging in as `admin` both times.
inline void OpenFilledProject(ProgramRun& run, TDatabaseMainWindow* window, const QString& name, const Pair& admin,
                              const std::function<void(db::Connection&)>& fill) {
    STEP(ShowStartedWindow(window, &run.ended));
    window->resize(1366, 768);
    STEP(CreateDatabaseThroughDialog(window, run.tmp.path(), name, admin.name, admin.password));
    STEP(WaitForLogin(window, {admin}));
    {
        db::Connection project(TDatabaseModule::DatabasePath());
        fill(project);
    }
    window->RecentItemClick(0);
    STEP(WaitForLogin(window, {admin}));
    QVERIFY(!RestrictedMode());
}

// Clicks `tool` of a tab and checks what it does: with no `title`, the windows it brings up are
// `shown` and it asks neither a message box nor the file chooser; else it is an export that asks
// the chooser once, is answered `chosen` and writes `workbook` without a word, holding `value` in
// its column under `title`.
inline void CheckWhatAToolDoes(ProgramRun& run, QToolButton* tool, const QStringList& shown, const QString& title,
                               const QString& value, const QString& chosen, const QString& workbook) {
    if (title.isEmpty()) {
        QCOMPARE(WhatClickingShows(tool), shown);
        QVERIFY(run.boxes->shown().isEmpty());
        QCOMPARE(run.requests.size(), 0);
        return;
    }
    // An export runs under its progress dialog, which must not be answered.
    QFile::remove(workbook);
    run.chosen = QStringList{chosen};
    tool->click();
    QVERIFY(run.boxes->shown().isEmpty());
    QCOMPARE(run.requests.size(), 1);
    QVERIFY(QFile::exists(workbook));
    const QStringList column = WorkbookColumn(workbook, title);
    QVERIFY2(column.contains(value), qPrintable(column.join(u'|')));
}

// Ends the run's scripting once the program is freed: the file chooser goes back to the user
// and the message boxes' script ends.
inline void EndProgramRun(ProgramRun& run) {
    SetFileChooserHandler({});
    run.boxes.reset();
}

// Brings the sheet holding `form` to the front as a click on its tab does, before the window's
// next idle pass.
template <class FormName> void BringToFront(TProgramMainWindow<FormName>* window, FormName form) {
    QTabWidget* pages = window->PageControl;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->isAncestorOf(window->Form(form))) pages->setCurrentIndex(i);
}

// Brings the sheet holding `form` to the front and lets the window update its commands.
template <class FormName> void ShowForm(TProgramMainWindow<FormName>* window, FormName form) {
    BringToFront(window, form);
    window->IdleUpdate();
}

// The grid of the tab of `form`, shown, in browse mode (its edit button up).
template <class FormName> TVantDBGrid* GridInBrowseMode(TProgramMainWindow<FormName>* window, FormName form) {
    ShowForm(window, form);
    auto* edit = window->Form(form)->template findChild<QToolButton*>(QStringLiteral("tbEdit"));
    if (edit && edit->isChecked()) edit->click();
    return window->Form(form)->DataGrid();
}

// The grid of the shown tab of `form` in edit mode (its edit button down) on a record with one
// below it: the record whose `keyField` holds `key` when a field is given, else the current one
// unless it is the last.
template <class FormName>
TVantDBGrid* GridInEditModeAboveARow(TProgramMainWindow<FormName>* window, FormName form, const QString& keyField = {},
                                     const QVariant& key = {}) {
    auto* edit = window->Form(form)->template findChild<QToolButton*>(QStringLiteral("tbEdit"));
    if (edit && !edit->isChecked()) edit->click();
    TVantDBGrid* grid = window->Form(form)->DataGrid();
    db::TDataSet* ds = grid->GetDataSource();
    if (!keyField.isEmpty()) ds->locate(keyField, {key});
    if (ds->recNo() >= ds->recordCount()) ds->setRecNo(1);
    return grid;
}

// The counts the status bar's record count is tried on, each with the words it must read.
inline void AddRecordCountRows() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("counted");
    QTest::newRow("1") << 1 << "1 запись";
    QTest::newRow("3") << 3 << "3 записи";
    QTest::newRow("5") << 5 << "5 записей";
    QTest::newRow("11") << 11 << "11 записей";
    QTest::newRow("21") << 21 << "21 запись";
    QTest::newRow("22") << 22 << "22 записи";
    QTest::newRow("124") << 124 << "124 записи";
}

// Has `fill` put `rows` records into district 004 of the project, narrows `tab` (a tab with a
// territory frame) to that district, shows it and checks the status bar's count reads `counted`;
// the tab's territory is put back after.
template <class FormName, class Tab>
void CheckStatusBarCount(TProgramMainWindow<FormName>* window, FormName form, Tab* tab, db::TDataSet* listed,
                         const std::function<void(db::Connection&)>& fill, int rows, const QString& counted) {
    {
        db::Connection project(TDatabaseModule::DatabasePath());
        fill(project);
    }
    const QString territory = tab->frmKLADR->GetKLADR();
    const auto restore = qScopeGuard([&] {
        tab->frmKLADR->SetKLADR(territory);
        tab->ReloadData(false);
    });
    tab->frmKLADR->SetKLADR(QStringLiteral("7600400000000"));
    tab->ReloadData(false);
    ShowForm(window, form);
    QCOMPARE(listed->recordCount(), rows);
    QCOMPARE(window->StatusCount->text(), counted);
}

// Gives the notes of the first `rows` records `listed` shows the text "old" in `table` (the other
// notes none), reloads `tab` and replaces "old" with "new" in "Примечание" through the find
// dialog of the tab's "Заменить все", closing the dialog after.
template <class Tab> void ReplaceOldNotesThroughFind(Tab* tab, db::TDataSet* listed, const QString& table, int rows) {
    QVERIFY(listed->recordCount() >= rows);
    const int id = listed->fieldByName(QStringLiteral("ID"))->index();
    {
        db::Connection project(TDatabaseModule::DatabasePath());
        project.exec(QStringLiteral("UPDATE %1 SET Note = NULL").arg(table));
        for (int row = 0; row < rows; ++row)
            project.execute(QStringLiteral("UPDATE %1 SET Note = 'old' WHERE ID = ?").arg(table),
                            {listed->fieldValueAt(row, id)});
    }
    tab->ReloadData(false);
    tab->tbFind->click();
    QVERIFY(frmFind->isVisible());
    frmFind->TabControl->setCurrentIndex(1);
    const int where = frmFind->cbWhere->findText(QStringLiteral("Примечание"));
    QVERIFY(where >= 0);
    frmFind->cbWhere->setCurrentIndex(where);
    Q_EMIT frmFind->cbWhere->activated(where);
    frmFind->cbFind->setEditText(QString());
    QTest::keyClicks(frmFind->cbFind->lineEdit(), QStringLiteral("old"));
    frmFind->cbReplace->setEditText(QString());
    QTest::keyClicks(frmFind->cbReplace->lineEdit(), QStringLiteral("new"));
    QTest::mouseClick(frmFind->btReplaceAll, Qt::LeftButton);
    frmFind->close();
}
