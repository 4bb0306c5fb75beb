/*
 * Drives the land program through its real main window, dialogs and data module, and checks both
 * what the user is shown and what is left on disk. The program folder is built once; before each
 * case a fresh data folder, settings file, scripted message boxes and scripted file chooser are
 * put in place. A case then starts the program, usually creates a project database through the
 * dialog and answers the login that follows. Program state lives in globals such as WndMain and
 * dm, so the program has to be destroyed after each case before the hooks it calls are taken away.
 * Modal dialogs are answered by drivers that must exist before the command or wait that brings the
 * dialog up.
 */
#include "tests/fixtures/AdministratorSession.h"
#include "common/db/Connection.h"
#include "common/db/DatabaseFile.h"
#include "common/db/InstanceLock.h"
#include "common/db/Platform.h"
#include "common/db/SqlError.h"
#include "common/db/WriteGate.h"
#include "common/dialogs/Accounts.h"
#include "common/dialogs/formABOUT.h"
#include "common/dialogs/formLogin.h"
#include "common/dialogs/formNewDB.h"
#include "common/dialogs/formPass.h"
#include "common/dialogs/formSplash.h"
#include "common/dialogs/formTableView.h"
#include "common/exchange/formSaveXML.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "common/ui/WrappingTabBar.h"
#include "common/ui/formProgress.h"
#include "land/DataMode.h"
#include "land/StartUp.h"
#include "land/WndMain.h"
#include "land/formLoadXML.h"
#include "land/frameCategory.h"

#include "tests/ui/FileDialogProbe.h"
#include "tests/ui/ProgramDrivers.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QRandomGenerator>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {
// A file that cannot be opened gives an empty array, while a readable file of no bytes gives the
// 32-byte digest of nothing, so the two are told apart. Callers take one digest before the tested
// command and one after it, and compare.
QByteArray FileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The members below are the shared state of the cases. Qt Test runs the slots on one object, so
// whatever a case changes here or in the program's globals would reach the next one if init and
// cleanup did not set it back.
class TestLandApp : public QObject {
    Q_OBJECT

private:
    // Parent of the program folder, the numbered data folders and the numbered settings files; it
    // is removed with this object, so cases delete nothing themselves.
    QTemporaryDir tmp_;
    // Filled once and shared by the cases. A case that needs a missing or broken template or
    // classifier points the program at a file elsewhere and leaves this folder as it is.
    QString programFolder_;
    QString dataFolder_;
    QString ini_;
    // Raised by init for each case and for each data row, so the seventh run uses data7 and
    // settings7.ini and finds nothing of the sixth.
    int testNo_ = 0;
    // Handed by address to the started window, which counts the program's endings there. The cases
    // expect 0 while the program goes on and exactly 1 after a refused or cancelled login has
    // ended it.
    int ended_ = 0;
    std::unique_ptr<ScriptedMessageBoxes> boxes_;
    // Paths the file chooser will hand out, first in, first out, one per request. With the list
    // empty, a request is answered as if the user had cancelled.
    QStringList chooserAnswers_;
    // What the program last asked of the file chooser, kept so that a case can build the standard
    // dialog from it and look at its options.
    FileDialogRequest lastRequest_;

    // A failed QVERIFY returns from this helper and not from the case that called it, so a caller
    // has to check for the failure before it touches WndMain.
    void StartProgram() {
        QVERIFY(CreateLandProgram(programFolder_));
        ShowStartedWindow(WndMain, &ended_);
    }

    // Runs the new-database command for a file `name`.mds in the data folder.
    void CreateDatabase(const QString& name, const QString& admin, const QString& password) {
        CreateDatabaseThroughDialog(WndMain, dataFolder_, name, admin, password);
    }

    // The pairs are typed in order, one per login dialog, so refused ones go first: x/x, x/x, then
    // chief2/secret leaves LoginFailures at 2 and the user logged in.
    void LoginWith(QList<Pair> pairs) { WaitForLogin(WndMain, pairs); }

    // Starts the program on a new database whose administrator "a" has no password, logged in.
    void StartWithNewDatabase(const QString& name) {
        // The order is fixed: the new-database command is run from the main window, and the login
        // is asked for once the new database is open.
        STEP(StartProgram());
        STEP(CreateDatabase(name, QStringLiteral("a"), QString()));
        LoginWith({{QStringLiteral("a"), QString()}});
    }

    // Builds a path and creates nothing, so it serves for files that are meant to be missing as
    // well.
    QString DataPath(const QString& name) const { return QDir(dataFolder_).filePath(name); }

private Q_SLOTS:
    // Runs once, before the first init. A failure here stops the whole run, since no case can work
    // without the two database files.
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        programFolder_ = tmp_.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(programFolder_));
        // The copies must bear these two names, because the program looks for them in its folder:
        // with no KLADR.mdb it does not start at all. Base.mdb is the template that new projects
        // are made from.
        QVERIFY(QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), programFolder_ + QStringLiteral("/Base.mdb")));
        QVERIFY(QFile::copy(QStringLiteral(KLADR_SAMPLE_DB), programFolder_ + QStringLiteral("/KLADR.mdb")));
        // Application-wide settings are made once. The program itself is created and destroyed
        // many times within this one QApplication.
        SetUpLandApplication(*qApp);
        QApplication::setApplicationDisplayName(LandProgramTitle);
        // Every case creates a database and logs in, some several times.
        SetPasswordHashWork(PasswordHashWork::Least);
    }

    // Runs before each case and each row of a data-driven case. The program is not started here,
    // because some cases must first write settings or need no program.
    void init() {
        ++testNo_;
        ended_ = 0;
        dataFolder_ = tmp_.filePath(QStringLiteral("data%1").arg(testNo_));
        QVERIFY(QDir().mkpath(dataFolder_));
        ini_ = tmp_.filePath(QStringLiteral("settings%1.ini").arg(testNo_));
        // Has to precede the start of the program, which reads its recent files from the settings.
        // Cases that need an earlier history write it into this file before they call
        // StartProgram.
        SetProgramSettingsFile(ini_);
        boxes_ = std::make_unique<ScriptedMessageBoxes>();
        chooserAnswers_.clear();
        // The lambda reads members through `this`, so a case can queue answers after the handler
        // is set. With one path queued, the first request gets it and the second gets an empty
        // list, which cancels the command. Some cases replace this handler with their own.
        SetFileChooserHandler([this](const FileDialogRequest& request) {
            lastRequest_ = request;
            return chooserAnswers_.isEmpty() ? QStringList() : QStringList{chooserAnswers_.takeFirst()};
        });
        // The offered login name and the account's rights are process-wide and outlive the
        // program's windows. Without these two lines a case that ended as the restricted user
        // would hand its name and its rights to the next.
        DefUserName.clear();
        SettleProgramAccount(ProjectAccount::Administrator);
    }

    // The program goes first, while the scripted boxes and chooser are still in place to answer
    // it. The hooks are then emptied because they hold lambdas of this object. Qt Test calls this
    // after a failed case too, so the program may be missing or half started.
    void cleanup() {
        DestroyLandProgram();
        SetFileChooserHandler({});
        db::SetWritableTest({});
        boxes_.reset();
    }

    // The folder is empty, so the start returns false, leaves no main window behind and reports
    // the missing classifier. Comparing the whole list of messages also proves that no second box
    // follows the first.
    void withoutClassifierTheProgramEndsBeforeItsMainWindow() {
        const QString folder = tmp_.filePath(QStringLiteral("bare/a/b/c"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!CreateLandProgram(folder));
        QVERIFY(WndMain == nullptr);
        QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("Отсутствует файл KLADR.mdb")});
    }

    // The splash is looked at between show() and ShowStartedWindow, the span in which it exists:
    // once the start is over, frmSplash is expected to be null.
    void withoutDatabaseOnlyTheCommandsThatNeedNoneAreEnabled() {
        QVERIFY(CreateLandProgram(programFolder_));
        // The splash says the classifier loads even with no database; the login is the program's.
        WndMain->show();
        QVERIFY(frmSplash != nullptr);
        QCOMPARE(frmSplash->Line(1), QStringLiteral("Загрузка КЛАДРа региона..."));
        QCOMPARE(frmLogin->windowTitle(), QStringLiteral("Вход в программу"));
        STEP(ShowStartedWindow(WndMain, &ended_));
        QStringList captions;
        for (int i = 0; i < WndMain->PageControl->count(); ++i)
            captions << WndMain->PageControl->tabText(i);
        // The comparison fixes the order of the tabs as well as their names.
        QCOMPARE(captions,
                 (QStringList{"Настройки", "Муниципальные образования", "Ставки налога", "Населенные пункты",
                              "Почвенные разности по региону", "Землепользования",
                              "Почвенные разности по землепользованиям", "Земельные участки", "Показатели"}));
        QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsProperty);
        QCOMPARE(WndMain->windowTitle(), LandProgramTitle);
        QVERIFY(frmSplash == nullptr);
        // The central widget is enabled from the event loop some time after the window appears, so
        // this waits where a plain check could come too early.
        QTRY_VERIFY(WndMain->centralWidget()->isEnabled());
        for (LandForm form : {LandForm::Property, LandForm::MaxRates, LandForm::MOs, LandForm::Rates,
                              LandForm::Posels, LandForm::Parcels, LandForm::Dictionary})
            QVERIFY(!WndMain->Form(form)->isEnabled());
        // These three forms stay usable with no project open, in contrast to the seven checked
        // just above.
        for (LandForm form : {LandForm::RegPochvy, LandForm::Zors, LandForm::ZorPochvy})
            QVERIFY(WndMain->Form(form)->isEnabled());
        // Saving a copy and compacting both work on an open project, so they are off here, while
        // the commands that open or create one stay on.
        QVERIFY(!WndMain->tbSave->isEnabled());
        QVERIFY(!WndMain->tbCompress->isEnabled());
        for (QToolButton* button :
             {WndMain->tbNewBase, WndMain->tbOpen, WndMain->tbSaveKLADR, WndMain->tbAbout, WndMain->tbExit})
            QVERIFY(button->isEnabled());
    }

    // Follows one new database through its stages: creation with the splash still up, the login,
    // and the stored values once the file is closed.
    void newDatabaseForTheSampleRegion() {
        STEP(StartProgram());
        STEP(CreateDatabase(QStringLiteral("Проба"), QStringLiteral("chief2"), QStringLiteral("secret")));
        const QString path = DataPath(QStringLiteral("Проба.mds"));

        // The splash stands in front while the tabs load, with all four lines.
        QVERIFY(frmSplash != nullptr);
        QCOMPARE(frmSplash->Line(1), QStringLiteral("Загрузка КЛАДРа региона..."));
        QCOMPARE(frmSplash->Line(2), QStringLiteral("Загрузка земельных участков..."));
        QCOMPARE(frmSplash->Line(3), QStringLiteral("Загрузка муниципальных образований..."));
        QCOMPARE(frmSplash->Line(4), QStringLiteral("Загрузка населенных пунктов..."));

        // The database is already connected, named in the title and first in the recent list
        // before anybody has logged in; the login decides who may work in it, not whether it is
        // open.
        QVERIFY(dm->IsConnected());
        QCOMPARE(dm->DatabasePath(), path);
        QVERIFY(WndMain->windowTitle().endsWith(QStringLiteral(" [Проба.mds]")));
        QCOMPARE(OpenProgramSettings()->value(QStringLiteral("DBKadastrPath1")).toString(), path);

        STEP(LoginWith({{QStringLiteral("chief2"), QStringLiteral("secret")}}));
        QVERIFY(frmSplash == nullptr);
        // The forms are enabled after the accepted login through the event loop, hence the wait.
        QTRY_VERIFY(WndMain->Form(LandForm::Parcels)->isEnabled());
        QVERIFY(WndMain->tbSave->isEnabled());

        // Closed first, so that the values below are read from the file and not from the state of
        // the running program.
        dm->CloseDatabase();
        QCOMPARE(ReadProjectValue(path, QStringLiteral("KLADR")).toString(), QStringLiteral("7600000000000"));
        const QString storedPassword = ReadProjectValue(path, QStringLiteral("sAdmPass")).toString();
        // The stored password must carry the marker of a hash and must not contain the typed text
        // anywhere.
        QVERIFY(storedPassword.startsWith(kPasswordHashMarker));
        QVERIFY(!storedPassword.contains(QStringLiteral("secret")));
        // No restricted user was given, so the stored name is empty; a null value passes as well,
        // since it converts to an empty string.
        QCOMPARE(ReadProjectValue(path, QStringLiteral("sUser")).toString(), QString());
        QVERIFY(boxes_->shown().isEmpty());
    }

    // The login after a new database is opened: the dialog offers the creator's name first and,
    // after a refused pair, the name as typed; the name's letter case counts; three refused pairs
    // or a cancel end the program; the name is remembered only when a pair is accepted.
    // On a screen 1280 pixels wide every tab is in sight: the tabs wrap into rows.
    void everyTabIsInSightOnA1280PixelScreen() {
        STEP(StartProgram());
        WndMain->resize(1280, 800);
        auto* bar = WndMain->findChild<WrappingTabBar*>();
        QVERIFY(bar);
        // The new size reaches the bar through the layout, so its width is waited for before the
        // rectangles are measured. The limit of 1200 is a little under the window's 1280 to leave
        // room for margins.
        QTRY_VERIFY(bar->width() > 1200);
        // The tab widget's own bar is hidden and the wrapping bar stands in for it; nine
        // rectangles match the nine pages.
        QVERIFY(!WndMain->PageControl->tabBar()->isVisible());
        QCOMPARE(int(bar->TabRects().size()), 9);
        for (const QRect& r : bar->TabRects())
            QVERIFY(bar->rect().contains(r));
    }

    // Over a project at 1366 by 768 pixels no tab widens the window, and every tool bar shows all
    // its commands.
    void everyTabFitsA1366By768WindowWithItsTools() {
        STEP(StartWithNewDatabase(QStringLiteral("Экран")));
        CheckEveryTabFitsTheWindow(WndMain, 1366, 768);
    }

    // In a window too narrow for every command each bar keeps its frames, narrowed, and leaves
    // only commands to its "»" menu, which cannot offer a frame.
    void everyTabKeepsItsFramesInANarrowWindow() {
        STEP(StartWithNewDatabase(QStringLiteral("Узко")));
        CheckEveryTabKeepsItsFrames(WndMain, 760, 768);
    }

    // On a machine of another language the program still writes its calendars and the dates of
    // its file dialogs in Russian.
    void calendarsAndFileDatesAreRussian() {
        STEP(StartWithNewDatabase(QStringLiteral("Даты")));
        // The calendar sits in the drop-down menu of the date button, so it can be found without
        // opening the menu.
        QCalendarWidget* calendar = frmSaveXML->DateTimePicker2->menu()->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        calendar->setCurrentPage(2026, 12);
        // The month button has no public accessor in QCalendarWidget; this is the object name Qt
        // gives it.
        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("декабрь"));
        const QAbstractItemModel* days = calendar->findChild<QTableView*>()->model();
        QStringList header;
        // Row 0 of the calendar's model holds the day names. Column 0 is reserved for week
        // numbers, so the seven days are read from column 1 on.
        for (int column = 1; column < days->columnCount(); ++column)
            header << days->data(days->index(0, column)).toString();
        QCOMPARE(header, (QStringList{"пн", "вт", "ср", "чт", "пт", "сб", "вс"}));

        // The open dialog lists the database with its day and time as Russian writes them.
        QFile database(dm->DatabasePath());
        // QFile::setFileTime works on an open file only. The 5th at 9:07 is chosen so that day,
        // hour and minute have one digit each, which shows the zero padding in 05.12.2026 09:07.
        QVERIFY(database.open(QIODevice::ReadWrite));
        QVERIFY(database.setFileTime(QDateTime(QDate(2026, 12, 5), QTime(9, 7)), QFileDevice::FileModificationTime));
        database.close();
        QString shownDate;
        // Takes the place of init's handler: it builds the dialog the program would show, lets it
        // list the data folder, notes the date and returns no file, so the open command changes
        // nothing.
        SetFileChooserHandler([&](const FileDialogRequest& request) {
            const std::unique_ptr<QFileDialog> dialog = CreateStandardFileDialog(request);
            if (!ListFolderIn(*dialog, dataFolder_)) return QStringList();
            auto* files = dialog->findChild<QFileSystemModel*>();
            const QModelIndex row = files->index(dm->DatabasePath());
            // The dialog shows its files through a proxy model, so the index is mapped to the
            // proxy before it is read. Column 3 of QFileSystemModel is the modification date,
            // after name, size and type.
            shownDate = dialog->proxyModel()->mapFromSource(row.siblingAtColumn(3)).data().toString();
            return QStringList();
        });
        WndMain->tbOpenClick();
        QCOMPARE(shownDate, QStringLiteral("05.12.2026 09:07"));
    }

    // The `offered` column has one entry for each login dialog expected, so comparing it checks
    // the number of dialogs as well as the name in each.
    void loginFlows_data() {
        QTest::addColumn<QString>("admin");     // "name:password" of the new database's administrator
        QTest::addColumn<QString>("user");      // of its restricted user; empty: none stored
        QTest::addColumn<QStringList>("pairs"); // the answers in order; "cancel" cancels
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<QVariant>("remembered"); // DefUser; invalid: not written
        const QString chief = QStringLiteral("chief2:secret");
        QTest::newRow("administrator") << chief << QString() << QStringList{"chief2:secret"}
                                       << QStringList{"chief2"} << 0 << false << false << QVariant("chief2");
        QTest::newRow("restricted user") << chief << "clerk:pw" << QStringList{"clerk:pw"}
                                         << QStringList{"chief2"} << 0 << false << true << QVariant("clerk");
        // The second dialog offers the x that was just refused and the third offers chief2, typed
        // with a wrong password. The third pair is right, so two failures stay on the count and
        // the program goes on.
        QTest::newRow("two refused, then right")
            << chief << QString() << QStringList{"x:x", "chief2:wrong", "chief2:secret"}
            << QStringList{"chief2", "x", "chief2"} << 2 << false << false << QVariant("chief2");
        // Chief2 with the right password is refused for its capital letter alone. The last name
        // typed, nobody, is never offered, because the third refusal ends the program instead of
        // showing a fourth dialog.
        QTest::newRow("three refused")
            << chief << QString() << QStringList{"Chief2:secret", "chief2:wrong", "nobody:x"}
            << QStringList{"chief2", "Chief2", "chief2"} << 3 << true << false << QVariant();
        QTest::newRow("cancel") << chief << QString() << QStringList{"cancel"} << QStringList{"chief2"} << 0
                                << true << false << QVariant();
        // The restricted user's account is empty too: the administrator is matched first.
        QTest::newRow("empty administrator")
            << ":" << QString() << QStringList{":"} << QStringList{""} << 0 << false << false << QVariant("");
        // A new database has no restricted account: an empty name and password let nobody in.
        QTest::newRow("empty pair without an empty administrator")
            << chief << QString() << QStringList{":"} << QStringList{"chief2", "", ""} << 3 << true << false
            << QVariant();
    }

    // Creates the database, stores the restricted user if the row has one, then lets the login
    // come up by itself from the window's timer and compares how it went.
    void loginFlows() {
        QFETCH(QString, admin);
        QFETCH(QString, user);
        QFETCH(QStringList, pairs);
        QFETCH(QStringList, offered);
        QFETCH(int, failures);
        QFETCH(bool, ended);
        QFETCH(bool, restricted);
        QFETCH(QVariant, remembered);
        STEP(StartProgram());
        // Everything before the first colon is the name and everything after it the password, so
        // ":" gives an empty name with an empty password.
        STEP(CreateDatabase(QStringLiteral("Вход"), admin.section(u':', 0, 0), admin.section(u':', 1)));
        // The block also bounds the lifetime of `storing`: writes are lifted for this one account
        // and are held back again before the login starts.
        if (!user.isEmpty()) {
            // As a session before this one had stored it: nobody is logged in yet.
            const db::WritesLifted storing(dm->ADOKadastrConnection);
            QVERIFY(
                WriteAccount(*dm->adtProjectData, false, user.section(u':', 0, 0), user.section(u':', 1)));
        }

        // Declared before the driver, whose lambda refers to it, so it is still there for as long
        // as the driver can be called.
        QStringList shown;
        ModalDriver<TfrmLogin> driver([&](TfrmLogin* dialog, int call) {
            shown << dialog->edUser->text();
            // `call` counts dialogs from 0. Past the end of the list the last answer is repeated,
            // so the single pair ":" is typed three times and gives three refusals.
            const QString answer = pairs.value(call, pairs.last());
            if (answer == QLatin1String("cancel")) {
                dialog->bbCancel->click();
                return;
            }
            dialog->edUser->setText(answer.section(u':', 0, 0));
            dialog->edPassword->setText(answer.section(u':', 1));
            dialog->bbOk->click();
        });
        // Two outcomes end the wait: the program has ended, or at least one dialog was answered
        // and the timer has stopped. The call count is needed because a stopped timer alone does
        // not show that a login took place.
        QTRY_VERIFY_WITH_TIMEOUT(ended_ > 0 || (driver.calls >= 1 && !WndMain->Timer->isActive()),
                                 kLoginWaitMs);
        QCOMPARE(shown, offered);
        QCOMPARE(WndMain->LoginFailures, failures);
        QCOMPARE(ended_, ended ? 1 : 0);
        // The restricted mode means something only after an accepted pair, so it is not compared
        // when the program has ended.
        if (!ended) QCOMPARE(RestrictedMode(), restricted);
        // QSettings returns an invalid QVariant for a missing key. That keeps apart a name that
        // was never written, as after a cancel, and an empty name that was, as in the "empty
        // administrator" row.
        QCOMPARE(OpenProgramSettings()->value(QStringLiteral("DefUser")), remembered);
        QVERIFY(boxes_->shown().isEmpty());
    }

    void reopeningFromTheRecentListAsksForTheLoginAgain() {
        STEP(StartWithNewDatabase(QStringLiteral("Пользователь")));
        // Stored while the administrator is logged in, so that the next login has a second account
        // to choose.
        QVERIFY(StoreAccount(*dm->adtProjectData, false, QStringLiteral("user"), QStringLiteral("pw")));

        // Entry 0 is the database that is open now. Choosing it opens the file again, and the
        // administrator's earlier login does not carry over.
        WndMain->RecentItemClick(0);
        QVERIFY(dm->IsConnected());
        STEP(LoginWith({{QStringLiteral("user"), QStringLiteral("pw")}}));
        QVERIFY(RestrictedMode());
        QCOMPARE(OpenProgramSettings()->value(QStringLiteral("DefUser")).toString(), QStringLiteral("user"));
        QCOMPARE(ended_, 0);
    }

    // Every login starts with an empty password box: reopened from the recent list after the
    // administrator's login, and again after a refused password, the password typed alone logs in.
    void loginAsksForThePasswordAfresh() {
        STEP(StartProgram());
        STEP(CreateDatabase(QStringLiteral("Снова"), QStringLiteral("chief2"), QStringLiteral("secret")));
        STEP(LoginWith({{QStringLiteral("chief2"), QStringLiteral("secret")}}));
        QStringList held;
        // Reopens the database and types passwords alone, noting in `held` what the password box
        // contained each time. Two dialogs come up, one with a refused password and one with the
        // right one, which gives two empty strings and one failure.
        STEP(ReopenTypingPasswords(WndMain, QStringLiteral("secret"), &held));
        QCOMPARE(held, (QStringList{QString(), QString()}));
        QCOMPARE(WndMain->LoginFailures, 1);
        QVERIFY(!RestrictedMode());
        QCOMPARE(ended_, 0);
    }

    // The count of refused pairs belongs to the running program, not to one database or one
    // dialog: two refusals before the accepted login and one after Save As make three, and the
    // program ends.
    void refusedLoginsCountOnAcrossSaveAs() {
        STEP(StartProgram());
        STEP(CreateDatabase(QStringLiteral("Счет"), QStringLiteral("chief2"), QStringLiteral("secret")));
        STEP(LoginWith({{QStringLiteral("x"), QStringLiteral("x")},
                        {QStringLiteral("x"), QStringLiteral("x")},
                        {QStringLiteral("chief2"), QStringLiteral("secret")}}));
        QCOMPARE(WndMain->LoginFailures, 2);
        QCOMPARE(ended_, 0);

        chooserAnswers_ << DataPath(QStringLiteral("Копия.mds"));
        WndMain->tbSaveClick();
        QCOMPARE(dm->DatabasePath(), DataPath(QStringLiteral("Копия.mds")));
        // The driver is kept in a variable because it must stay alive while the wait below runs
        // the event loop in which the login appears.
        auto driver = AnswerLogins({{QStringLiteral("x"), QStringLiteral("x")}});
        QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, kLoginWaitMs);
    }

    // Starts from a full history of 20 files that do not exist, adds a real one, and then keeps
    // and removes a missing entry.
    void recentListKeepsTwentyAndAsksAboutMissingFiles() {
        QStringList missing;
        for (int n = 1; n <= 20; ++n)
            missing << DataPath(QStringLiteral("missing%1.mds").arg(n));
        // The list is read at the start of the program, so it has to be in the settings before
        // StartProgram.
        WriteRecentList(missing);
        STEP(StartProgram());
        QCOMPARE(WndMain->RecentFiles, missing);

        STEP(CreateDatabase(QStringLiteral("Двадцать первый"), QStringLiteral("a"), QString()));
        STEP(LoginWith({{QStringLiteral("a"), QString()}}));
        const QString path = DataPath(QStringLiteral("Двадцать первый.mds"));
        // The list in memory and the menu hold all 21 entries for this session; the limit of 20
        // applies to what is written to the settings.
        QCOMPARE(WndMain->RecentFiles.size(), 21);
        QCOMPARE(WndMain->pmOpen->actions().size(), 21);
        auto settings = OpenProgramSettings();
        QCOMPARE(settings->value(QStringLiteral("DBKadastrPath1")).toString(), path);
        // The new file took place 1 and moved the others down by one, so place N holds missing[N -
        // 2]: place 20 holds missing[18], and missing[19] falls off the stored list.
        QCOMPARE(settings->value(QStringLiteral("DBKadastrPath20")).toString(), missing[18]);
        QVERIFY(!settings->contains(QStringLiteral("DBKadastrPath21")));

        // A missing file kept in the list changes nothing.
        boxes_->Answer(AppMsg::No);
        // Index 1 is missing[0], since index 0 is the new database.
        WndMain->RecentItemClick(1);
        QCOMPARE(boxes_->shown().size(), 1);
        QCOMPARE(boxes_->shown()[0].text, QStringLiteral("Файл \"") + QDir::toNativeSeparators(missing[0]) +
                                              QStringLiteral("\" отсутствует на компьютере!!! Удалить его "
                                                             "запись из истории файлов?"));
        QCOMPARE(boxes_->shown()[0].flags, AppMsg::Question);
        QCOMPARE(WndMain->RecentFiles.size(), 21);
        QCOMPARE(dm->DatabasePath(), path);

        boxes_->Answer(AppMsg::Yes);
        // With missing[0] gone, the later entries move up by one: place 2 now holds missing[1],
        // and place 20 holds missing[19], which had no place in the settings before.
        WndMain->RecentItemClick(1);
        QCOMPARE(WndMain->RecentFiles.size(), 20);
        QCOMPARE(dm->DatabasePath(), path);
        settings = OpenProgramSettings();
        QCOMPARE(settings->value(QStringLiteral("DBKadastrPath2")).toString(), missing[1]);
        QCOMPARE(settings->value(QStringLiteral("DBKadastrPath20")).toString(), missing[19]);
    }

    // The key of the first entry must disappear from the settings, or the removed file would be
    // back in the list at the next start.
    void removingTheLastMissingEntryEmptiesTheList() {
        WriteRecentList({DataPath(QStringLiteral("gone.mds"))});
        STEP(StartProgram());
        boxes_->Answer(AppMsg::Yes);
        WndMain->RecentItemClick(0);
        QVERIFY(WndMain->RecentFiles.isEmpty());
        QVERIFY(WndMain->pmOpen->actions().isEmpty());
        QVERIFY(!OpenProgramSettings()->contains(QStringLiteral("DBKadastrPath1")));
    }

    // The starting order is b, c, a, so a moved entry can be told from a sorted list.
    void recentListComparesPathsAsTheFileSystemDoes_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        const QStringList three = {QStringLiteral("/db/b.mds"), QStringLiteral("/db/c.mds"),
                                   QStringLiteral("/db/a.mds")};
        QTest::newRow("entry moves to the front")
            << three << QStringLiteral("/db/a.mds")
            << QStringList{QStringLiteral("/db/a.mds"), QStringLiteral("/db/b.mds"),
                           QStringLiteral("/db/c.mds")};
        QTest::newRow("already first") << three << QStringLiteral("/db/b.mds") << three;
        QTest::newRow("new path goes first")
            << three << QStringLiteral("/db/d.mds")
            << QStringList{QStringLiteral("/db/d.mds"), QStringLiteral("/db/b.mds"),
                           QStringLiteral("/db/c.mds"), QStringLiteral("/db/a.mds")};
        QTest::newRow("empty list") << QStringList{} << QStringLiteral("/db/a.mds")
                                    << QStringList{QStringLiteral("/db/a.mds")};
        // An empty path adds no entry and moves nothing.
        QTest::newRow("empty path") << three << QString() << three;
#ifndef Q_OS_WIN
        // Left out on Windows, where the two spellings name one file and the entry would move to
        // the front instead of being added.
        QTest::newRow("letter case names another file")
            << three << QStringLiteral("/DB/A.mds")
            << QStringList{QStringLiteral("/DB/A.mds"), QStringLiteral("/db/b.mds"),
                           QStringLiteral("/db/c.mds"), QStringLiteral("/db/a.mds")};
#endif
    }

    // Tests the list function alone, which changes the list it is given. No program is started, so
    // cleanup has none to destroy.
    void recentListComparesPathsAsTheFileSystemDoes() {
        QFETCH(QStringList, list);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        MoveToFrontOfRecent(list, path);
        QCOMPARE(list, expected);
    }

    // Tries three targets in turn: a file that exists, a folder that does not, and a free name.
    // The first two must leave the original open and the third must switch the program to the
    // copy.
    void saveAsKeepsAnExistingFileAndCopiesCommittedChanges() {
        STEP(StartWithNewDatabase(QStringLiteral("Исходная")));
        const QString original = dm->DatabasePath();
        // The value 5 marks this database; finding it in the copy at the end shows that committed
        // changes were carried over.
        dm->ADOKadastrConnection.execute(QStringLiteral("UPDATE ProjectData SET Category = ?"), {5});

        const QString existing = DataPath(QStringLiteral("Занят.mds"));
        {
            // The block closes the file, so its content is on disk before the command meets it.
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        chooserAnswers_ << existing;
        WndMain->tbSaveClick();
        // Refused without a question: the save dialog does not ask to replace it either.
        QVERIFY(CreateStandardFileDialog(lastRequest_)->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("Ошибка при создании файла ") +
                                              QDir::toNativeSeparators(existing)});
        QCOMPARE(boxes_->shown()[0].flags, AppMsg::Error);
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep"));
        QVERIFY(dm->IsConnected());
        QCOMPARE(dm->DatabasePath(), original);

        // A copy that cannot be written (no such folder) is reported the same way.
        const QString unwritable = DataPath(QStringLiteral("нет/Копия.mds"));
        chooserAnswers_ << unwritable;
        WndMain->tbSaveClick();
        QCOMPARE(boxes_->texts().size(), 2);
        QCOMPARE(boxes_->texts().last(),
                 QStringLiteral("Ошибка при создании файла ") + QDir::toNativeSeparators(unwritable));
        QCOMPARE(boxes_->shown().last().flags, AppMsg::Error);
        QVERIFY(dm->IsConnected());
        QCOMPARE(dm->DatabasePath(), original);

        const QString copy = DataPath(QStringLiteral("Копия.mds"));
        chooserAnswers_ << copy;
        WndMain->tbSaveClick();
        // After a successful save the program works in the copy, which also heads the recent list,
        // and the temporary file written on the way is gone.
        QCOMPARE(dm->DatabasePath(), copy);
        QCOMPARE(WndMain->RecentFiles.first(), copy);
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".~tmp")));
        // Save As opens the copy as a database of its own, so the login is asked for again.
        STEP(LoginWith({{QStringLiteral("a"), QString()}}));
        dm->CloseDatabase();
        QCOMPARE(ReadProjectValue(copy, QStringLiteral("Category")).toInt(), 5);
    }

    void compactingTwiceLeavesOneBackupAndReopens() {
        STEP(StartWithNewDatabase(QStringLiteral("Сжатие")));
        const QString path = dm->DatabasePath();
        dm->ADOKadastrConnection.execute(QStringLiteral("UPDATE ProjectData SET Category = ?"), {7});

        // The second round meets the backup left by the first and has to replace it. Each
        // compaction closes and reopens the database, so each needs a login.
        for (int round = 0; round < 2; ++round) {
            WndMain->tbCompressClick();
            QVERIFY(dm->IsConnected());
            QCOMPARE(dm->DatabasePath(), path);
            STEP(LoginWith({{QStringLiteral("a"), QString()}}));
        }
        QVERIFY(boxes_->shown().isEmpty());
        // The list is taken after both rounds: one backup under the project's name with .~mds, and
        // no temporary copy.
        const QStringList files = QDir(dataFolder_).entryList(QDir::Files);
        QCOMPARE(files.filter(QStringLiteral(".~mds")), QStringList{QStringLiteral("Сжатие.~mds")});
        QVERIFY(files.filter(QStringLiteral(".~tmp")).isEmpty());
        dm->CloseDatabase();
        QCOMPARE(ReadProjectValue(path, QStringLiteral("Category")).toInt(), 7);
    }

    void failedCompactionKeepsTheDatabaseUnderItsName() {
        STEP(StartWithNewDatabase(QStringLiteral("Сбой")));
        const QString path = dm->DatabasePath();
        dm->ADOKadastrConnection.execute(QStringLiteral("UPDATE ProjectData SET Category = ?"), {6});
        // A folder where the compacted copy would be written makes the compaction fail.
        QVERIFY(QDir().mkpath(path + QStringLiteral(".~tmp")));

        // The failure comes before the database file is touched: no backup appears, the same file
        // is opened again under its name, and the value 6 is still in it at the end.
        WndMain->tbCompressClick();
        QCOMPARE(boxes_->shown().size(), 1);
        QCOMPARE(boxes_->shown()[0].flags, AppMsg::Information);
        QVERIFY(boxes_->shown()[0].text.startsWith(QStringLiteral("0 ")));
        QVERIFY(!QFileInfo::exists(DataPath(QStringLiteral("Сбой.~mds"))));
        QVERIFY(dm->IsConnected());
        QCOMPARE(dm->DatabasePath(), path);
        STEP(LoginWith({{QStringLiteral("a"), QString()}}));
        dm->CloseDatabase();
        QCOMPARE(ReadProjectValue(path, QStringLiteral("Category")).toInt(), 6);
    }

    // A compaction that cannot keep the former file as the backup leaves the database as it was
    // and nothing of its compacted copy.
    void compactionThatCannotKeepTheBackupLeavesNoCopy() {
        STEP(StartWithNewDatabase(QStringLiteral("Занято")));
        const QString path = dm->DatabasePath();
        dm->ADOKadastrConnection.execute(QStringLiteral("UPDATE ProjectData SET Category = ?"), {3});
        // A folder takes the backup's name, and it has a subfolder so that it cannot be removed as
        // an empty one. The compacted copy can still be written, so the failure comes at a later
        // step than in the case above.
        QVERIFY(QDir().mkpath(DataPath(QStringLiteral("Занято.~mds/внутри"))));

        WndMain->tbCompressClick();
        QCOMPARE(boxes_->shown().size(), 1);
        QVERIFY2(boxes_->texts()[0].contains(QStringLiteral("Занято.~mds")), qPrintable(boxes_->texts()[0]));
        QVERIFY(dm->IsConnected());
        STEP(LoginWith({{QStringLiteral("a"), QString()}}));
        dm->CloseDatabase();
        // QDir::Files leaves out the folder made above, so the database must be the one name in
        // the list: no temporary copy and no lock file.
        QCOMPARE(QDir(dataFolder_).entryList(QDir::Files), QStringList{QStringLiteral("Занято.mds")});
        QCOMPARE(ReadProjectValue(path, QStringLiteral("Category")).toInt(), 3);
    }

    // A compaction killed part-way leaves its copy with the engine's journal and, between its
    // steps, the backup as a second name of the database: the next opening removes them and
    // opens the database.
    void nextOpeningRemovesWhatAKilledCompactionLeft() {
        // Builds the leftovers by hand on a closed database, since the program cannot be killed in
        // the middle of a compaction here.
        STEP(StartWithNewDatabase(QStringLiteral("Прерванное")));
        const QString path = dm->DatabasePath();
        dm->CloseDatabase();
        const QString backup = DataPath(QStringLiteral("Прерванное.~mds"));
        // The hard link gives the same file a second name, so its link count is 2, as between the
        // steps of a compaction.
        QVERIFY(db::CreateHardLink(path, backup));
        for (const char* suffix : {".~tmp", ".~tmp-journal"}) {
            QFile leftover(path + QLatin1String(suffix));
            QVERIFY(leftover.open(QIODevice::WriteOnly));
            leftover.write(QByteArray(4096, 'x'));
        }

        WndMain->RecentItemClick(0);
        QVERIFY(dm->IsConnected());
        QVERIFY(boxes_->shown().isEmpty());
        // One link means that the second name was removed while the data stayed. Removing both
        // names would have lost the database.
        QCOMPARE(db::IdentityOfFile(path)->links, quint64(1));
        dm->CloseDatabase();
        QCOMPARE(QDir(dataFolder_).entryList({QStringLiteral("Прерванное*")}, QDir::Files),
                 QStringList{QStringLiteral("Прерванное.mds")});
    }

    // Asks for a new database under the name of the one that is open. The value 4 shows that the
    // open file was not replaced.
    void newDatabaseNeverReplacesTheOpenOneAndCancelChangesNothing() {
        STEP(StartWithNewDatabase(QStringLiteral("Открытая")));
        const QString path = dm->DatabasePath();
        dm->ADOKadastrConnection.execute(QStringLiteral("UPDATE ProjectData SET Category = ?"), {4});

        // The first dialog is filled in and accepted, which brings the error; the command then
        // shows the dialog again, and the second call cancels it. That makes the two calls checked
        // below.
        ModalDriver<TfrmNewDB> driver([&](TfrmNewDB* dialog, int call) {
            if (call > 0) {
                dialog->reject();
                return;
            }
            dialog->cbRegion->setCurrentIndex(0);
            dialog->edPath->setText(dataFolder_);
            dialog->edName->setText(QStringLiteral("Открытая"));
            dialog->bbOk->click();
        });
        WndMain->tbNewBaseClick();
        QCOMPARE(driver.calls, 2);
        QCOMPARE(boxes_->shown().size(), 1);
        QCOMPARE(boxes_->shown()[0].flags, AppMsg::Error);
        QVERIFY(boxes_->shown()[0].text.contains(QStringLiteral("открыт в программе")));
        QVERIFY(dm->IsConnected());
        QCOMPARE(dm->DatabasePath(), path);
        QCOMPARE(dm->ADOKadastrConnection.scalar(QStringLiteral("SELECT Category FROM ProjectData")).toInt(),
                 4);
    }

    // `missing` selects what is spoiled before the command runs, and `cause` is the text its
    // message has to contain.
    void newDatabaseCommandSaysWhyItCannotWork_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no template") << "template" << QStringLiteral("Отсутствует файл шаблона нет.mdb");
        QTest::newRow("damaged classifier") << "classifier" << Tdmk::ConnectionErrorText;
    }

    void newDatabaseCommandSaysWhyItCannotWork() {
        QFETCH(QString, missing);
        QFETCH(QString, cause);
        STEP(StartProgram());
        if (missing == QLatin1String("template")) {
            // The program takes the template's path from this field at the time of the command, so
            // it can be changed after the start.
            WndMain->TemplateFile = DataPath(QStringLiteral("нет.mdb"));
        } else {
            const QString damaged = DataPath(QStringLiteral("KLADR.mdb"));
            QFile file(damaged);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
            file.close();
            // The program has already loaded the good classifier, so the damaged one is opened in
            // its place; the failed opening leaves the data module without a usable classifier.
            QCOMPARE(dmk->OpenFile(damaged), Tdmk::OpenResult::ConnectionFailed);
        }
        // No dialog is expected. The driver is there so that one shown by mistake is closed and
        // counted, where it would otherwise block the test for good.
        ModalDriver<TfrmNewDB> driver([](TfrmNewDB* dialog, int) { dialog->reject(); });
        WndMain->tbNewBaseClick();
        QCOMPARE(driver.calls, 0);
        QCOMPARE(boxes_->shown().size(), 1);
        QCOMPARE(boxes_->shown()[0].flags, AppMsg::Error);
        QVERIFY2(boxes_->texts()[0].contains(cause), qPrintable(boxes_->texts()[0]));
        QVERIFY(!dm->IsConnected());
        QVERIFY(QDir(dataFolder_).entryList({QStringLiteral("*.mds")}, QDir::Files).isEmpty());
        QVERIFY(WndMain->RecentFiles.isEmpty());
    }

    // A template that is no project database makes no new database and leaves no file behind;
    // the message names the template.
    void newDatabaseFromABrokenTemplateLeavesNoFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QByteArray random(8192, '\0');
        // The fixed seed makes the same 8192 bytes on every run, so a failure can be repeated.
        QRandomGenerator generator(1);
        for (char& byte : random)
            byte = char(generator.bounded(256));
        QTest::newRow("random bytes") << random;
        QTest::newRow("garbage behind a database header")
            << QByteArray::fromHex("53514c69746520666f726d6174203300") + QByteArray(8192, '\x5a');
    }
    void newDatabaseFromABrokenTemplateLeavesNoFile() {
        QFETCH(QByteArray, content);
        STEP(StartProgram());
        // The broken template lies outside the data folder, so the data folder can be required to
        // be empty afterwards. The number gives each row a folder of its own.
        const QString templateFolder = tmp_.filePath(QStringLiteral("broken%1").arg(testNo_));
        QVERIFY(QDir().mkpath(templateFolder));
        WndMain->TemplateFile = templateFolder + QStringLiteral("/Base.mdb");
        {
            QFile file(WndMain->TemplateFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The first dialog asks for a database named Новая and any later one is cancelled, so the
        // case ends whether or not the command shows the dialog again.
        ModalDriver<TfrmNewDB> driver([&](TfrmNewDB* dialog, int call) {
            if (call > 0) return dialog->reject();
            dialog->cbRegion->setCurrentIndex(0);
            dialog->edPath->setText(dataFolder_);
            dialog->edName->setText(QStringLiteral("Новая"));
            dialog->bbOk->click();
        });
        WndMain->tbNewBaseClick();
        QVERIFY(!dm->IsConnected());
        QCOMPARE(boxes_->shown().size(), 1);
        QCOMPARE(boxes_->shown()[0].flags, AppMsg::Error);
        const QString text = boxes_->texts()[0];
        // The message has to blame the template by name and full path, and must not mention the
        // new file, which the user never got to have.
        QVERIFY2(text.startsWith(QStringLiteral("Файл шаблона Base.mdb не является базой данных программы")) &&
                     text.contains(QDir::toNativeSeparators(WndMain->TemplateFile)) &&
                     !text.contains(QStringLiteral("Новая")),
                 qPrintable(text));
        // The new file is begun as a copy of the template, so an empty folder shows that the
        // failed copy was removed.
        QCOMPARE(QDir(dataFolder_).entryList(QDir::Files), QStringList());
        QVERIFY(WndMain->RecentFiles.isEmpty());
    }

    // The template opened as the project database is never copied while it is open: the copy would
    // open and close it, and closing a descriptor of it drops the connection's locks.
    void newDatabaseNeverCopiesTheTemplateOpenAsTheDatabase() {
        if (!ProcLocksReadable()) QSKIP("the kernel lists no locks (/proc/locks) here");
        STEP(StartProgram());
        const QString path = DataPath(QStringLiteral("Base.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), path));
        // QFile::copy carries the permissions over, and the template may be read-only, so the
        // owner's right to write is set.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // From here on, one file is both the template and the database that the next lines open.
        WndMain->TemplateFile = path;
        chooserAnswers_ << path;
        WndMain->tbOpenClick();
        LoginWith({{QStringLiteral("chief"), QString()}});
        QVERIFY(dm->IsConnected());
        // The locks are noted after the login, when the database has settled. An empty list is
        // refused on the next line, since two empty lists would be equal and prove nothing.
        const QStringList held = HeldPosixLocks();
        QVERIFY2(!held.isEmpty(), "the open database holds no lock to watch");

        ModalDriver<TfrmNewDB> driver([](TfrmNewDB* dialog, int) { dialog->reject(); });
        WndMain->tbNewBaseClick();
        QCOMPARE(driver.calls, 0);
        QCOMPARE(boxes_->shown().size(), 1);
        QVERIFY2(boxes_->texts()[0].startsWith(
                     QStringLiteral("Файл шаблона Base.mdb открыт в программе как база данных")),
                 qPrintable(boxes_->texts()[0]));
        QCOMPARE(HeldPosixLocks(), held);
    }

    // Works on the dialog by itself, without a started program; the message boxes are still the
    // scripted ones from init.
    void newDatabaseDialogChecksItsFields() {
        TfrmNewDB dialog(QStringLiteral(".mds"));
        // The regions are handed over out of alphabetical order, and the combo box is expected to
        // sort them, which puts the second one at index 0.
        dialog.FillRegions({{QStringLiteral("Ярославская обл"), QStringLiteral("7600000000000"), QString()},
                            {QStringLiteral("Вологодская обл"), QStringLiteral("3500000000000"), QString()}});
        QCOMPARE(dialog.cbRegion->itemText(0), QStringLiteral("Вологодская обл"));
        QVERIFY(!dialog.bbOk->isEnabled());
        dialog.cbRegion->setCurrentIndex(1);
        // QComboBox emits activated only for a choice by the user, so the signal is sent by hand
        // after the index is set from code. It makes the dialog propose the region as the file
        // name.
        Q_EMIT dialog.cbRegion->activated(1);
        QCOMPARE(dialog.edName->text(), QStringLiteral("Ярославская обл"));
        // Region and name are set but the folder is not, so OK stays off until the path is filled
        // in below.
        QVERIFY(!dialog.bbOk->isEnabled());
        dialog.edPath->setText(dataFolder_);
        QVERIFY(dialog.bbOk->isEnabled());
        QCOMPARE(dialog.RegionCode(), QStringLiteral("7600000000000"));
        QCOMPARE(dialog.DatabasePath(), dataFolder_ + QStringLiteral("/Ярославская обл.mds"));
        QCOMPARE(dialog.edAdmin->maxLength(), 20);

        // An existing file is replaced only when the user agrees; the passwords must agree.
        QFile existing(dialog.DatabasePath());
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        dialog.edAdmPass->setText(QStringLiteral("1"));
        dialog.edAdmPass2->setText(QStringLiteral("2"));
        // Each accept() asks about the existing file before it compares the passwords, so each of
        // the three attempts uses up one scripted answer: No stops the first, Yes leads the second
        // to the password message, and Yes with equal passwords lets the third through.
        boxes_->Answer(AppMsg::No);
        dialog.accept();
        // Rejected is also the initial result of a QDialog, so this says that accept() did not go
        // through, not that the dialog was cancelled.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        boxes_->Answer(AppMsg::Yes);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(boxes_->texts().last(), QStringLiteral("Введенные пароли не совпадают!!!"));
        dialog.edAdmPass2->setText(QStringLiteral("1"));
        boxes_->Answer(AppMsg::Yes);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(boxes_->texts().first(), QStringLiteral("Файл ") +
                                              QDir::toNativeSeparators(dialog.DatabasePath()) +
                                              QStringLiteral(" существует. Перезаписать имеющийся файл?"));
    }

    // Puts two recording forms in place of real ones and follows which of their methods the main
    // window calls, and when.
    void tabsFollowTheProtocol() {
        // A tab form that records the calls of the main window.
        struct Probe : TTabForm {
            int loads = 0, shows = 0, asked = 0;
            bool canLeave = true;
            QWidget* shownWhenAsked = nullptr;
            void LoadTable() override { ++loads; }
            void FormShow() override { ++shows; }
            bool CanLeave() override {
                ++asked;
                shownWhenAsked = WndMain->PageControl->currentWidget();
                return canLeave;
            }
        };
        STEP(StartProgram());
        // Docking gives the form a tab sheet as its parent, and Qt deletes children with their
        // parent, so the probes are not deleted here.
        auto* plots = new Probe;
        auto* mos = new Probe;
        WndMain->DockForm(LandForm::Parcels, plots);
        WndMain->DockForm(LandForm::MOs, mos);
        QCOMPARE(WndMain->Form(LandForm::Parcels), plots);
        QCOMPARE(plots->parentWidget(), WndMain->tsParcels);

        // Called directly, with no database open, so that each form's loading can be counted:
        // exactly one load for each.
        WndMain->LoadTabs();
        QCOMPARE(plots->loads, 1);
        QCOMPARE(mos->loads, 1);
        // The timer started by the loading must have run out before tabs are switched, so that it
        // cannot change the pages in between.
        QTRY_VERIFY_WITH_TIMEOUT(!WndMain->Timer->isActive(), kLoginWaitMs);

        WndMain->PageControl->setCurrentWidget(WndMain->tsParcels);
        QCOMPARE(plots->shows, 1);
        QCOMPARE(WndMain->StatusDataSet, dm->adsParcels);

        // A pending edit that cannot be posted keeps the tab and the program.
        plots->canLeave = false;
        // The change of page asks the form being left, which refuses. The window goes back to the
        // old page, and the form of the refused page is never told to show itself.
        WndMain->PageControl->setCurrentWidget(WndMain->tsMOs);
        QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsParcels);
        QCOMPARE(mos->shows, 0);
        // close() returns false because the same refusal holds for ending the program.
        QVERIFY(!WndMain->close());
        QVERIFY(WndMain->isVisible());

        // A click on another tab asks the tab first: the next page never shows behind the reason
        // given, and a tab that may be left is asked once.
        auto* tabRows = WndMain->findChild<WrappingTabBar*>();
        QVERIFY(tabRows);
        // The rectangles are in the order of the pages, so a page's index finds its tab. The click
        // lands in the middle of it.
        const QPoint mosTab = tabRows->TabRects().at(std::size_t(WndMain->PageControl->indexOf(WndMain->tsMOs))).center();
        plots->asked = 0;
        QTest::mouseClick(tabRows, Qt::LeftButton, {}, mosTab);
        QCOMPARE(plots->asked, 1);
        // Noted inside CanLeave: the old page was still the current one when the question was
        // asked.
        QCOMPARE(plots->shownWhenAsked, WndMain->tsParcels);
        QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsParcels);
        QCOMPARE(mos->shows, 0);
        plots->canLeave = true;
        QTest::mouseClick(tabRows, Qt::LeftButton, {}, mosTab);
        // The count runs on from the refused click, so 2 means one question for each click.
        QCOMPARE(plots->asked, 2);
        QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsMOs);
        QCOMPARE(mos->shows, 1);
        WndMain->PageControl->setCurrentWidget(WndMain->tsParcels);
        QCOMPARE(plots->shows, 2);

        WndMain->PageControl->setCurrentWidget(WndMain->tsMOs);
        QCOMPARE(mos->shows, 2);
        QCOMPARE(WndMain->StatusDataSet, dm->adsMOs);
        WndMain->PageControl->setCurrentWidget(WndMain->tsRates);
        QVERIFY(WndMain->StatusDataSet == nullptr);

        // Sheets without a record count never show the count of the table left behind.
        for (QWidget* sheet :
             {WndMain->tsDictionary, WndMain->tsZors, WndMain->tsRegPochvy, WndMain->tsZorPochvy}) {
            // Going back to the parcels before each sheet makes the data set non-null, so the null
            // that follows is the work of that sheet and not a leftover of the one before.
            WndMain->PageControl->setCurrentWidget(WndMain->tsParcels);
            QCOMPARE(WndMain->StatusDataSet, dm->adsParcels);
            WndMain->PageControl->setCurrentWidget(sheet);
            QVERIFY(WndMain->StatusDataSet == nullptr);
        }
    }

    void statusBarShowsTheDatabaseSizeInMegabytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The expected numbers are bytes divided by 1 024 000 and rounded down: 5 000 000 gives
        // 4.88, shown as 4, and 5 000 000 000 gives 4882.8, shown as 4882. Dividing by 1024 twice
        // would give 4768. The second size is also beyond what 32 bits can hold.
        QTest::newRow("5 000 000 bytes") << qint64(5000000) << QStringLiteral("Размер базы данных: 4 МБ");
        QTest::newRow("above 4 GB") << qint64(5000000000) << QStringLiteral("Размер базы данных: 4882 МБ");
    }

    void statusBarShowsTheDatabaseSizeInMegabytes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        STEP(StartProgram());
        QFile file(DataPath(QStringLiteral("size.mds")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(bytes)); // sparse: takes no room
        file.close();
        // The status bar finds the file through these two globals, so no database has to be
        // opened. The name is joined to the folder as it stands, so the folder needs its closing
        // slash.
        DBFolder = dataFolder_ + QLatin1Char('/');
        DBFileName = QStringLiteral("size.mds");
        // The size is not read on every idle pass. From 99, the first update still leaves the text
        // empty and the second writes it. No events run between the two direct calls, so the
        // program's own idle passes do not disturb the count.
        WndMain->IdlePasses = 99;
        WndMain->IdleUpdate();
        QCOMPARE(WndMain->StatusSize->text(), QString());
        WndMain->IdleUpdate();
        QCOMPARE(WndMain->StatusSize->text(), text);
        // The globals are emptied so that neither the closing program nor the next case takes the
        // sparse file for an open database.
        DBFolder.clear();
        DBFileName.clear();
    }

    void categoryFrameReportsTheUsersChoice() {
        const QString path = DataPath(QStringLiteral("categories.mds"));
        QVERIFY(QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), path));
        db::Connection connection(path);
        TfrmCategory frame;
        QList<int> reported;
        // Records what the frame reports. A QCOMPARE that fails in here leaves the lambda alone,
        // but the case is still marked as failed.
        frame.OnChange = [&](TfrmCategory* sender, int id) {
            QCOMPARE(sender, &frame);
            reported << id;
        };
        frame.FillList(connection);
        QCOMPARE(frame.cbList->count(), 9);
        QCOMPARE(frame.GetCategoryID(), -1);

        frame.SetCategoryID(3);
        QCOMPARE(frame.GetCategoryID(), 3);
        // An id that is not in the list clears the selection, which reads as -1, and does not keep
        // the former 3.
        frame.SetCategoryID(42);
        QCOMPARE(frame.GetCategoryID(), -1);
        QVERIFY(reported.isEmpty()); // setting from code fires nothing

        // Delete with nothing selected still reports "none".
        QTest::keyClick(frame.cbList, Qt::Key_Delete);
        // Row 1 is the second category, whose id is 2. Index and signal are both set because
        // activated comes from a user's choice only.
        frame.cbList->setCurrentIndex(1);
        Q_EMIT frame.cbList->activated(1);
        QTest::keyClick(frame.cbList, Qt::Key_Delete);
        QCOMPARE(frame.GetCategoryID(), -1);
        frame.AddItem(QStringLiteral("Все категории"), -1);
        // The nine categories take rows 0 to 8, so the added entry is row 9. It carries the id -1,
        // so choosing it reports the same as no selection.
        frame.cbList->setCurrentIndex(9);
        Q_EMIT frame.cbList->activated(9);
        // In order: Delete on an empty selection, the choice of row 1, Delete again, and the added
        // entry.
        QCOMPARE(reported, (QList<int>{-1, 2, -1, -1}));
    }

    // The rows show two separate rules. The new-password boxes depend on the current password
    // alone; OK also needs equal new passwords and a name that is more than spaces. An empty new
    // password is allowed.
    void passwordDialogEnablesByTheCurrentPassword_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<bool>("newEnabled");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("wrong current") << "admin"
                                       << "bad"
                                       << "n"
                                       << "n" << false << false;
        QTest::newRow("right current") << "admin"
                                       << "cur"
                                       << "n"
                                       << "n" << true << true;
        QTest::newRow("new differ") << "admin"
                                    << "cur"
                                    << "n"
                                    << "m" << true << false;
        QTest::newRow("blank name") << "  "
                                    << "cur"
                                    << "n"
                                    << "n" << true << false;
        QTest::newRow("empty new pair") << "admin"
                                        << "cur"
                                        << ""
                                        << "" << true << true;
    }

    void passwordDialogEnablesByTheCurrentPassword() {
        QFETCH(QString, name);
        QFETCH(QString, current);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(bool, newEnabled);
        QFETCH(bool, okEnabled);
        TfrmPass dialog;
        // The dialog asks for a check function and then calls it with the typed text. Here a fixed
        // comparison with "cur" takes the place of a stored account.
        dialog.accounts.currentPasswordCheck = [] {
            return TfrmPass::PasswordCheck(
                [](const QString& typed) { return typed == QStringLiteral("cur"); });
        };
        bool checked = false, newShown = false, okShown = false;
        ModalDriver<TfrmPass> driver([&](TfrmPass* shown, int call) {
            if (call > 0) return;
            shown->edUserName->setText(name);
            shown->edCurPass->setText(current);
            shown->edNewPass->setText(new1);
            shown->edNewPass2->setText(new2);
            // The answer to the typed password does not come at once, so the state of the boxes is
            // read only after the check has finished.
            checked = QTest::qWaitFor([shown] { return !shown->IsCheckingPassword(); });
            // The states are copied into locals and compared after Execute returns, because a
            // failed comparison in the lambda would leave the dialog open and the test waiting.
            newShown = shown->edNewPass->isEnabled() && shown->edNewPass2->isEnabled();
            okShown = shown->bbOk->isEnabled();
            shown->reject();
        });
        QVERIFY(!dialog.Execute(true));
        QVERIFY(checked);
        QCOMPARE(newShown, newEnabled);
        QCOMPARE(okShown, okEnabled);
    }

    // The current password is checked against its slow hash on a worker thread, one check at a
    // time: typing it runs a check for the first key and one for the whole text, not one per key.
    void passwordDialogChecksOffTheUserThread() {
        const QString held = HashPassword(QStringLiteral("secret"));
        // Guards checkedTexts and onUserThread, which the check writes from a worker thread.
        QMutex mutex;
        QStringList checkedTexts;
        bool onUserThread = false;
        TfrmPass dialog;
        dialog.accounts.currentPasswordCheck = [&] {
            // The hash is captured by value, so the check carries its own copy to the worker. The
            // recording variables are captured by reference and live until the case returns, after
            // the dialog has closed.
            return TfrmPass::PasswordCheck([&, held](const QString& typed) {
                // The slow comparison runs before the lock is taken, so the lock covers the
                // recording and not the hashing.
                const bool matches = PasswordMatches(held, typed);
                const QMutexLocker lock(&mutex);
                checkedTexts << typed;
                onUserThread = onUserThread || QThread::currentThread() == qApp->thread();
                return matches;
            });
        };
        bool enabled = false;
        ModalDriver<TfrmPass> driver([&](TfrmPass* shown, int call) {
            if (call > 0) return;
            QTest::keyClicks(shown->edCurPass, QStringLiteral("secret"));
            // The boxes for the new password open once the whole text has been found right; a
            // check of a part of it would leave them closed.
            enabled = QTest::qWaitFor([shown] { return shown->edNewPass->isEnabled(); });
            shown->reject();
        });
        QVERIFY(!dialog.Execute(true));
        QVERIFY(enabled);
        QVERIFY(!onUserThread);
        // Six keys are typed. Two checks are expected, for "s" and for "secret", and one more is
        // allowed for timing; a check for each key would make six.
        QVERIFY2(checkedTexts.size() <= 3, qPrintable(checkedTexts.join(u',')));
        QCOMPARE(checkedTexts.last(), QStringLiteral("secret"));
    }

    // A pair the program refuses to store keeps the dialog open; the next OK stores it.
    void passwordDialogHandsTheNewPairOver() {
        TfrmPass dialog;
        QStringList stored;
        dialog.accounts.accountName = [](bool admin) { return admin ? QStringLiteral("chief") : QString(); };
        dialog.accounts.currentPasswordCheck = [] {
            return TfrmPass::PasswordCheck(
                [](const QString& typed) { return typed == QStringLiteral("cur"); });
        };
        // Refuses the first pair and accepts the second, since `stored` already holds two entries
        // by then. The flag is formatted as a number, so the administrator's pair reads "1 chief
        // new".
        dialog.accounts.storePair = [&](bool admin, const QString& name, const QString& password) {
            stored << QStringLiteral("%1 %2 %3").arg(admin).arg(name, password);
            return stored.size() > 1;
        };
        QString offered;
        ModalDriver<TfrmPass> driver([&](TfrmPass* shown, int call) {
            // Read on the first call alone, before anything is typed, so it is the name the dialog
            // itself put there.
            if (call == 0) offered = shown->edUserName->text();
            shown->edCurPass->setText(QStringLiteral("cur"));
            shown->edNewPass->setText(QStringLiteral("new"));
            shown->edNewPass2->setText(QStringLiteral("new"));
            shown->bbOk->click();
        });
        // Execute returns after the second OK. Two equal entries show that the same pair was
        // handed over both times.
        QVERIFY(dialog.Execute(true));
        QCOMPARE(offered, QStringLiteral("chief"));
        QCOMPARE(stored, (QStringList{QStringLiteral("1 chief new"), QStringLiteral("1 chief new")}));
    }

    // The restricted user may not change an account: OK says so and nothing is stored.
    void restrictedUserIsToldAnAccountChangeIsRefused() {
        STEP(StartWithNewDatabase(QStringLiteral("Права")));
        QVERIFY(StoreAccount(*dm->adtProjectData, false, QStringLiteral("user"), QStringLiteral("pw")));
        WndMain->RecentItemClick(0);
        STEP(LoginWith({{QStringLiteral("user"), QStringLiteral("pw")}}));
        QVERIFY(RestrictedMode());
        // The first call types a new pair and presses OK. Once the refusal has been shown, the
        // list of messages is no longer empty and the next call closes the dialog, so the case
        // cannot go round for ever.
        ModalDriver<TfrmPass> driver([&](TfrmPass* shown, int) {
            if (!boxes_->shown().isEmpty()) return shown->reject();
            shown->edCurPass->setText(QStringLiteral("pw"));
            shown->edNewPass->setText(QStringLiteral("taken"));
            shown->edNewPass2->setText(QStringLiteral("taken"));
            shown->bbOk->click();
        });
        QVERIFY(!frmPass->Execute(true));
        QCOMPARE(boxes_->texts(),
                 QStringList{QStringLiteral(
                     "Пользователь с ограниченными правами не может изменять учетные записи")});
        QCOMPARE(boxes_->shown()[0].flags, AppMsg::Error);
        // Tested from both sides: the administrator's old empty password still works and the
        // refused new one does not.
        QCOMPARE(CheckLogin(QStringLiteral("a"), QString()), LoginKind::Administrator);
        QCOMPARE(CheckLogin(QStringLiteral("a"), QStringLiteral("taken")), LoginKind::Refused);
    }

    void aboutBoxShowsMajorMinorAndBuild_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("line");
        QTest::newRow("four parts") << "2.1.0.57" << QStringLiteral("Версия программы: 2.1 (сборка 57)");
        QTest::newRow("third part hidden") << "1.0.9.0" << QStringLiteral("Версия программы: 1.0 (сборка 0)");
        QTest::newRow("no version") << "" << QStringLiteral("Версия: ");
        QTest::newRow("three parts") << "2.1.0" << QStringLiteral("Версия: ");
    }

    void aboutBoxShowsMajorMinorAndBuild() {
        QFETCH(QString, version);
        QFETCH(QString, line);
        // The text is checked first from the function alone and then in a real box, which must
        // show the same.
        QCOMPARE(TAboutBox::VersionLine(version), line);
        TAboutBox box({QStringLiteral("Pratina"), version, {}, {}});
        QCOMPARE(box.windowTitle(), QStringLiteral("О Программе \"Pratina\""));
        QCOMPARE(box.Version->text(), line);
    }

    // Goes through the program's file dialogs with a database open and compares the process's
    // locks after each. On POSIX systems, closing any descriptor of a file drops the process's
    // locks on it, so a dialog that merely looked into the file would unlock the database.
    void programsFileDialogsLeaveTheDatabaseLocked() {
        if (!ProcLocksReadable()) QSKIP("the kernel lists no locks (/proc/locks) here");
        STEP(StartProgram());
        CreateDatabase(QStringLiteral("Замки"), QStringLiteral("a"), QString());
        LoginWith({{QStringLiteral("a"), QString()}});
        const QStringList held = HeldPosixLocks();
        QVERIFY2(!held.isEmpty(), "the open database holds no lock to watch");

        // Each dialog is the standard one, browsed to the database's folder and closed.
        QStringList listed;
        QStringList released;
        SetFileChooserHandler([&](const FileDialogRequest& request) {
            const std::unique_ptr<QFileDialog> dialog = CreateStandardFileDialog(request);
            const QString name = QString::number(int(request.kind)) + u' ' + request.caption;
            if (ListFolderIn(*dialog, dataFolder_)) listed << name;
            // Compared while the dialog still exists, so a lock lost by listing the folder is put
            // down to the dialog that lost it.
            if (HeldPosixLocks() != held) released << name;
            return QStringList();
        });
        WndMain->tbOpenClick();
        WndMain->tbSaveClick();
        frmLoadXML->btGetPathClick();
        frmLoadXML->bbSaveProtocolClick();
        frmNewDB->btGetPathClick();
        // Five commands, five dialogs that really listed the folder. Without this check, an empty
        // `released` could also mean that no dialog was reached.
        QCOMPARE(listed.size(), 5);
        QCOMPARE(released, QStringList());

        // The database and its journal chosen by mistake: never read as a list, never written over.
        SetFileChooserHandler([](const FileDialogRequest&) { return QStringList{dm->DatabasePath()}; });
        // The handler now offers the open database itself as the file to save the protocol to, and
        // the program has to refuse with a message and leave it unwritten.
        frmLoadXML->bbSaveProtocolClick();
        QCOMPARE(boxes_->shown().size(), 1);
        QVERIFY2(boxes_->texts()[0].contains(QStringLiteral("открыт в программе как база данных")),
                 qPrintable(boxes_->texts()[0]));
        // A second name for the same file has a different path, so the refusal has to recognise
        // the file itself and not compare names.
        const QString secondName = DataPath(QStringLiteral("Второе имя.xml"));
        QVERIFY(db::CreateHardLink(dm->DatabasePath(), secondName));
        for (const QString& file : {dm->DatabasePath(), dm->DatabasePath() + QStringLiteral("-wal"), secondName}) {
            // LoadFile returns true here even though nothing is loaded; the refusal is seen in the
            // last line of the protocol.
            QVERIFY(frmLoadXML->LoadFile(file, true));
            QCOMPARE(frmLoadXML->ProtocolLines().last(),
                     QStringLiteral("Загрузка прервана: !!! Файл открыт в программе как база данных"));
        }
        QCOMPARE(HeldPosixLocks(), held);
        QCOMPARE(dm->ADOKadastrConnection.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
    }

    void fileTheUserMayNotWriteOpensReadOnlyAndRestricted() {
        STEP(StartProgram());
        CreateDatabase(QStringLiteral("Чтение"), QStringLiteral("a"), QString());
        LoginWith({{QStringLiteral("a"), QString()}});
        const QString path = dm->DatabasePath();
        dm->CloseDatabase();
        // Taken after closing, when the file is complete on disk, and compared with the digest at
        // the end to show that opening it for viewing changed no byte.
        const QByteArray before = FileDigest(path);
        // Pretends that this one file may not be written, whatever its real permissions are, so
        // the case also holds for a user whom permissions do not stop. The path is captured by
        // value because the function stays set until cleanup, after this case's locals are gone.
        db::SetWritableTest([path](const QString& file) { return !SameFilePath(file, path); });

        WndMain->RecentItemClick(0);
        QVERIFY(dm->IsConnected());
        QVERIFY(ReadOnlyDatabase);
        QCOMPARE(boxes_->shown().size(), 1);
        QCOMPARE(boxes_->shown()[0].flags, AppMsg::Information);
        QCOMPARE(boxes_->texts()[0], QStringLiteral("Нет права записи в файл ") +
                                         QDir::toNativeSeparators(path) +
                                         QStringLiteral(".\nБаза данных открыта только для просмотра."));
        // The administrator too works in the restricted mode; nothing can be written.
        LoginWith({{QStringLiteral("a"), QString()}});
        QVERIFY(RestrictedMode());
        // Saving a copy only reads the database, so it stays available; compacting would replace
        // the file and is off.
        QTRY_VERIFY(WndMain->tbSave->isEnabled());
        QVERIFY(!WndMain->tbCompress->isEnabled());
        // The refusal comes from the connection itself, not just from disabled buttons.
        QVERIFY_THROWS_EXCEPTION(db::SqlError, dm->ADOKadastrConnection.execute(
                                                   QStringLiteral("UPDATE ProjectData SET Category = 2")));
        dm->CloseDatabase();
        QCOMPARE(FileDigest(path), before);
    }

    // `setup` names the state the file is put in before it is opened, and `cause` is the part of
    // the message that has to explain the refusal.
    void openingRefusesAndLeavesTheFileAsItWas_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("cause");
        QTest::newRow("open in another instance")
            << "held" << QStringLiteral("открыт в другой копии программы");
        QTest::newRow("empty file") << "empty" << QStringLiteral("Файл не является базой данных программы");
        QTest::newRow("database of another kind")
            << "other" << QStringLiteral("Файл не является базой данных программы");
        QTest::newRow("project of the building program")
            << "building" << QStringLiteral("не является проектом этой программы: это проект программы Stavora");
        QTest::newRow("folder that cannot be written")
            << "folder" << QStringLiteral("Папка базы данных доступна только для чтения");
        QTest::newRow("second name of a file open in another instance")
            << "linked" << QStringLiteral("есть другие имена (жесткие ссылки: 2)");
    }

    // Prepares one obstacle, tries to open the file, and checks three things: one error message
    // with the cause, no byte of the file changed, and no new file beside it.
    void openingRefusesAndLeavesTheFileAsItWas() {
        QFETCH(QString, setup);
        QFETCH(QString, cause);
        STEP(StartProgram());
        const QString path = DataPath(QStringLiteral("Отказ.mds"));
        if (setup == QLatin1String("empty") || setup == QLatin1String("other")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            if (setup == QLatin1String("other")) {
                db::Connection other(path, db::OpenMode::ReadWrite);
                // With the DELETE journal mode the database ends as a single file, with no journal
                // beside it that the later list of files would have to allow for.
                other.exec(QStringLiteral("PRAGMA journal_mode = DELETE; CREATE TABLE Other(x)"));
            }
        } else if (setup == QLatin1String("building")) {
            // Opened once, as the building program leaves its projects.
            QVERIFY(QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), path));
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            { const db::Connection opened(path, db::OpenMode::ReadWrite); }
        } else {
            QVERIFY(QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), path));
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        // Plays the other copy of the program by holding the lock from this process. It lives to
        // the end of the case, so the lock lasts through the attempt to open.
        db::InstanceLock otherInstance;
        if (setup == QLatin1String("held")) otherInstance.acquire(path);
        const QString firstName = DataPath(QStringLiteral("Первое имя.mds"));
        if (setup == QLatin1String("linked")) {
            QVERIFY(db::CreateHardLink(path, firstName));
            // The lock is taken under the first name while the program opens the other, so a
            // search for a lock beside the opened path would find none. The link count of 2 is
            // what gives the file away.
            otherInstance.acquire(firstName);
        }
        // Makes the folder alone count as read-only; the database file in it may still be written.
        if (setup == QLatin1String("folder"))
            db::SetWritableTest([this](const QString& file) { return !SameFilePath(file, dataFolder_); });
        // Taken after the whole setup, so that the digest covers just the attempt to open.
        const QByteArray before = FileDigest(path);

        chooserAnswers_ << path;
        WndMain->tbOpenClick();
        QVERIFY(!dm->IsConnected());
        QCOMPARE(boxes_->shown().size(), 1);
        QCOMPARE(boxes_->shown()[0].flags, AppMsg::Error);
        QVERIFY2(boxes_->texts()[0].startsWith(
                     QStringLiteral("Ошибка при соединении с базой кадастровой оценки.")),
                 qPrintable(boxes_->texts()[0]));
        QVERIFY2(boxes_->texts()[0].contains(cause), qPrintable(boxes_->texts()[0]));
        QCOMPARE(FileDigest(path), before);
        // The lock files expected here belong to `otherInstance`, which still holds them. In the
        // other setups the refused opening must leave nothing but the database.
        QStringList files{QStringLiteral("Отказ.mds")};
        if (setup == QLatin1String("held")) files << QStringLiteral("Отказ.mds.lock");
        if (setup == QLatin1String("linked"))
            files = QStringList{QStringLiteral("Отказ.mds"), QStringLiteral("Первое имя.mds"),
                                QStringLiteral("Первое имя.mds.lock")};
        QCOMPARE(QDir(dataFolder_).entryList(QDir::Files, QDir::Name), files);
    }

    // A lock file that a start which died left empty or half written names no holder: while it is
    // new the opening is refused, naming the file to remove; once it is older than a start takes,
    // the project opens.
    void lockFileOfAStartThatDiedIsClearedOnceOld_data() {
        // The row adds to those of the shared helper a lock file that breaks off after its first
        // line.
        AddLockFilesOfADeadStart(QStringLiteral("first line only"), "99999999\n"); // of a process id no system gives
    }
    void lockFileOfAStartThatDiedIsClearedOnceOld() {
        STEP(StartWithNewDatabase(QStringLiteral("Брошенная блокировка")));
        const QString path = dm->DatabasePath();
        dm->CloseDatabase();
        // The opening is passed as a function that queues the path anew, because the file chooser
        // gives each queued path out once.
        OpenPastALockFileOfADeadStart(WndMain, *dm, path, [&] {
            chooserAnswers_ << path;
            WndMain->tbOpenClick();
        }, *boxes_, {QStringLiteral("a"), QString()});
    }

    void compactionAndSaveAsKeepThePermissions() {
        STEP(StartProgram());
        CreateDatabase(QStringLiteral("Права"), QStringLiteral("a"), QStringLiteral("secret"));
        LoginWith({{QStringLiteral("a"), QStringLiteral("secret")}});
        const QString path = dm->DatabasePath();
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QVERIFY(QFile::setPermissions(path, ownerOnly));
        // Qt reports the rights of the current user beside those of the owner. The User bits are
        // masked out, since otherwise the result could not equal a set made of owner bits alone.
        const auto modeOf = [](const QString& file) {
            return QFile::permissions(file) &
                   ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };

        WndMain->tbCompressClick();
        QVERIFY(dm->IsConnected());
        LoginWith({{QStringLiteral("a"), QStringLiteral("secret")}});
        // Compaction puts a newly written file in the place of the old one, so the rights have to
        // be carried over to it; with the defaults, others might be able to read the project.
        QCOMPARE(modeOf(path), ownerOnly);

        const QString copy = DataPath(QStringLiteral("Копия прав.mds"));
        chooserAnswers_ << copy;
        WndMain->tbSaveClick();
        QCOMPARE(dm->DatabasePath(), copy);
        LoginWith({{QStringLiteral("a"), QStringLiteral("secret")}});
        // The copy is a new file too and takes the rights of the database it was made from.
        QCOMPARE(modeOf(copy), ownerOnly);
        QVERIFY(boxes_->shown().isEmpty());
    }
};

// Creates the QApplication that initTestCase reaches through qApp, then runs the slots. The moc
// output is included after it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestLandApp)
#include "tst_land_app.moc"
