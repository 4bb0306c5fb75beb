#include "tests/fixtures/AdministratorSession.h"
#include "building/DataMode.h"
#include "building/StartUp.h"
#include "building/WindowMain.h"
#include "building/formDeleteMOsQuestion.h"
#include "building/formBuildings.h"
#include "building/formMOs.h"
#include "building/formMaxRates.h"
#include "building/formProperty.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/db/Field.h"
#include "common/db/Platform.h"
#include "common/db/Statement.h"
#include "common/dialogs/Accounts.h"
#include "common/dialogs/formABOUT.h"
#include "common/dialogs/formNewDB.h"
#include "common/dialogs/formSplash.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/DBEdit.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include "tests/ui/ProgramDrivers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

Q_DECLARE_METATYPE(Pair)

// The building program started as main.cpp starts it, driven through its main window: its sheets,
// the database commands (new, open, recent list, save as, compaction) and the login, with the
// message box, the file chooser and the login dialog answered by the test.
class TestBuildingApp : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_programFolder;
    QString m_dataFolder;
    int m_testNo = 0;
    int m_ended = 0;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    QStringList m_chooserAnswers;
    FileDialogRequest m_lastRequest;

    static QList<BuildingForm> AllForms() {
        return {BuildingForm::Property,  BuildingForm::MaxRates,  BuildingForm::Podgrups,
                BuildingForm::MOs,       BuildingForm::Rates,     BuildingForm::Posels,
                BuildingForm::Buildings, BuildingForm::Dictionary};
    }

    QString DataPath(const QString& name) const { return QDir(m_dataFolder).filePath(name); }

    void StartProgram() {
        QVERIFY(CreateBuildingProgram(m_programFolder));
        ShowStartedWindow(WndMain, &m_ended);
    }

    // Runs the new-database command for a file `name`.oks in the data folder.
    void CreateDatabase(const QString& name, const QString& admin, const QString& password) {
        CreateDatabaseThroughDialog(WndMain, m_dataFolder, name, admin, password);
    }

    void LoginWith(QList<Pair> pairs) { WaitForLogin(WndMain, pairs); }

    // Waits until the timer's login step has run without showing the login dialog.
    void NoLoginFollows() {
        auto driver = AnswerLogins({{QStringLiteral("?"), QStringLiteral("?")}});
        QTRY_VERIFY_WITH_TIMEOUT(!WndMain->Timer->isActive(), kLoginWaitMs);
        QCOMPARE(driver->calls, 0);
        QVERIFY(WndMain->WindowEnabled);
        QVERIFY(!WndMain->AccountAfterReopening);
    }

    // The program on a new database "name".oks whose administrator "admin" has the password
    // "secret" and whose restricted user "clerk" has "pw", logged in as the administrator.
    void StartWithNewDatabase(const QString& name) {
        STEP(StartProgram());
        STEP(CreateDatabase(name, QStringLiteral("admin"), QStringLiteral("secret")));
        STEP(LoginWith({{QStringLiteral("admin"), QStringLiteral("secret")}}));
        QVERIFY(!RestrictedMode());
        QVERIFY(StoreAccount(*dm->adtProjectData, false, QStringLiteral("clerk"), QStringLiteral("pw")));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_programFolder = m_tmp.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(m_programFolder));
        QVERIFY(
            QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), m_programFolder + QStringLiteral("/Base.mdb")));
        QVERIFY(QFile::copy(QStringLiteral(KLADR_SAMPLE_DB), m_programFolder + QStringLiteral("/KLADR.mdb")));
        SetUpBuildingApplication(*qApp);
        // Every case creates a database and logs in, some several times.
        SetPasswordHashWork(PasswordHashWork::Least);
    }

    void init() {
        ++m_testNo;
        m_ended = 0;
        m_dataFolder = m_tmp.filePath(QStringLiteral("data%1").arg(m_testNo));
        QVERIFY(QDir().mkpath(m_dataFolder));
        SetProgramSettingsFile(m_tmp.filePath(QStringLiteral("settings%1.ini").arg(m_testNo)));
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
        m_chooserAnswers.clear();
        SetFileChooserHandler([this](const FileDialogRequest& request) {
            m_lastRequest = request;
            return m_chooserAnswers.isEmpty() ? QStringList() : QStringList{m_chooserAnswers.takeFirst()};
        });
        DefUserName.clear();
        SettleProgramAccount(ProjectAccount::Restricted);
    }

    void cleanup() {
        DestroyBuildingProgram();
        SetFileChooserHandler({});
        m_boxes.reset();
    }

    // Without a database only the sub-groups tab and the commands that need none work; the splash
    // closes by itself and no login is asked.
    void startsWithoutDatabaseWithOnlyTheCommandsThatNeedNone() {
        QVERIFY(CreateBuildingProgram(m_programFolder));
        // The splash shows the program's title and what it is, and names nothing it loads.
        WndMain->show();
        QVERIFY(frmSplash != nullptr);
        QCOMPARE(frmSplash->lbTitle->text(), QStringLiteral("Stavora"));
        QVERIFY2(frmSplash->lbDescription->text().contains(QStringLiteral("объектов капитального строительства")),
                 qPrintable(frmSplash->lbDescription->text()));
        for (int line = 1; line <= TfrmSplash::kLineCount; ++line)
            QCOMPARE(frmSplash->Line(line), QString());
        STEP(ShowStartedWindow(WndMain, &m_ended));
        QVERIFY(frmSplash == nullptr);
        QCOMPARE(WndMain->windowTitle(), QStringLiteral("Stavora"));
        QStringList captions;
        for (int i = 0; i < WndMain->PageControl->count(); ++i)
            captions << WndMain->PageControl->tabText(i);
        QCOMPARE(captions,
                 (QStringList{"Настройки", "Подгруппы по МУ", "Муниципальные образования", "Ставки налога",
                              "Населенные пункты", "Объекты недвижимости", "Показатели"}));
        QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsProperty);
        QVERIFY(WndMain->tsBuildings->isAncestorOf(WndMain->Form(BuildingForm::Buildings)));
        QVERIFY(WndMain->tsProperty->isAncestorOf(WndMain->Form(BuildingForm::MaxRates)));
        QCOMPARE(WndMain->Form(BuildingForm::MOs), frmMOs);
        QVERIFY(WndMain->tsMOs->isAncestorOf(frmMOs));

        WndMain->IdleUpdate();
        for (BuildingForm form : AllForms())
            QCOMPARE(WndMain->Form(form)->isEnabled(), form == BuildingForm::Podgrups);
        for (QToolButton* button : {WndMain->tbSave, WndMain->tbSaveKLADR, WndMain->tbCompress})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        for (QToolButton* button : {WndMain->tbNewBase, WndMain->tbOpen, WndMain->tbAbout, WndMain->tbExit})
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        QCOMPARE(WndMain->StatusSize->text(), QString());
        QVERIFY(m_boxes->shown().isEmpty());
    }

    // A new database is the template under the chosen name with the chosen region, the
    // administrator's name and a hashed password, and no restricted account; the login proposes
    // the administrator, and every tab and command works once it is open.
    void newDatabaseFromTheTemplate() {
        STEP(StartProgram());
        STEP(CreateDatabase(QStringLiteral("Город"), QStringLiteral("admin"), QStringLiteral("secret")));
        const QString path = DataPath(QStringLiteral("Город.oks"));
        QCOMPARE(dm->DatabasePath(), path);
        QCOMPARE(WndMain->windowTitle(), QStringLiteral("Stavora [Город.oks]"));
        {
            // The window system adds a display name set for the program to every caption: the
            // program sets none, so its name stands in the caption once (the display name then
            // follows the application's name).
            const QString name = QCoreApplication::applicationName();
            QCoreApplication::setApplicationName(QStringLiteral("probe"));
            const QString displayName = QGuiApplication::applicationDisplayName();
            QCoreApplication::setApplicationName(name);
            QCOMPARE(displayName, QStringLiteral("probe"));
        }
        QCOMPARE(WndMain->RecentFiles, QStringList{path});
        QCOMPARE(WndMain->pmOpen->actions().first()->text(),
                 QStringLiteral("1 ") + QDir::toNativeSeparators(path));
        QCOMPARE(OpenProgramSettings()->value(QStringLiteral("DBKadastrPath1")).toString(), path);

        // The splash names what it loads; the login then proposes the new administrator.
        QVERIFY(frmSplash != nullptr);
        QCOMPARE(frmSplash->Line(2), QStringLiteral("Загрузка объектов недвижимости..."));
        QCOMPARE(frmSplash->Line(4), QStringLiteral("Загрузка населенных пунктов..."));
        QString proposed;
        QString caption;
        ModalDriver<TfrmLogin> login([&](TfrmLogin* dialog, int) {
            proposed = dialog->edUser->text();
            caption = dialog->windowTitle();
            dialog->edPassword->setText(QStringLiteral("secret"));
            dialog->bbOk->click();
        });
        QTRY_VERIFY_WITH_TIMEOUT(login.calls == 1 && !WndMain->Timer->isActive(), kLoginWaitMs);
        QCOMPARE(proposed, QStringLiteral("admin"));
        QCOMPARE(caption, QStringLiteral("Вход в базу данных"));
        QVERIFY(!RestrictedMode());
        QCOMPARE(OpenProgramSettings()->value(QStringLiteral("DefUser")).toString(), QStringLiteral("admin"));

        WndMain->IdleUpdate();
        for (BuildingForm form : AllForms())
            QVERIFY(WndMain->Form(form)->isEnabled());
        for (QToolButton* button : {WndMain->tbSave, WndMain->tbSaveKLADR, WndMain->tbCompress})
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));

        dm->CloseDatabase();
        QCOMPARE(ReadProjectValue(path, QStringLiteral("KLADR")).toString().size(), 13);
        QVERIFY(
            ReadProjectValue(path, QStringLiteral("sAdmPass")).toString().startsWith(kPasswordHashMarker));
        QVERIFY(!ReadProjectValue(path, QStringLiteral("sAdmPass"))
                     .toString()
                     .contains(QStringLiteral("secret")));
        QCOMPARE(ReadProjectValue(path, QStringLiteral("sUser")).toString(), QString());
    }

    // The login after an opening: the administrator works in full mode, the restricted user in
    // the restricted mode; an empty restricted account, three wrong pairs or a cancel end it.
    void loginDecidesTheMode_data() {
        QTest::addColumn<QList<Pair>>("answers");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<int>("ended");
        QTest::addColumn<QString>("remembered");
        QTest::newRow("administrator") << QList<Pair>{{"admin", "secret"}} << false << 0 << "admin";
        QTest::newRow("restricted user") << QList<Pair>{{"clerk", "pw"}} << true << 0 << "clerk";
        QTest::newRow("two wrong, then right")
            << QList<Pair>{{"admin", "x"}, {"Admin", "secret"}, {"admin", "secret"}} << false << 0 << "admin";
        QTest::newRow("three wrong") << QList<Pair>{{"admin", "x"}} << false << 1 << "admin";
        QTest::newRow("empty pair is no account") << QList<Pair>{{"", ""}} << false << 1 << "admin";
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

    void loginDecidesTheMode() {
        QFETCH(QList<Pair>, answers);
        QFETCH(bool, restricted);
        QFETCH(int, ended);
        QFETCH(QString, remembered);
        STEP(StartWithNewDatabase(QStringLiteral("Вход")));
        const QString path = dm->DatabasePath();
        dm->CloseDatabase();
        m_chooserAnswers << path;
        WndMain->tbOpenClick();
        QVERIFY(dm->IsConnected());
        STEP(LoginWith(answers));
        QTRY_COMPARE_WITH_TIMEOUT(m_ended, ended, kLoginWaitMs);
        if (ended == 0) QCOMPARE(RestrictedMode(), restricted);
        // The name is remembered only after a login that succeeded.
        QCOMPARE(OpenProgramSettings()->value(QStringLiteral("DefUser")).toString(), remembered);
    }

    // Every login starts with an empty password box: reopened from the recent list after the
    // administrator's login, and again after a refused password, the password typed alone logs in.
    void loginAsksForThePasswordAfresh() {
        STEP(StartWithNewDatabase(QStringLiteral("Снова")));
        QStringList held;
        STEP(ReopenTypingPasswords(WndMain, QStringLiteral("secret"), &held));
        QCOMPARE(held, (QStringList{QString(), QString()}));
        QCOMPARE(WndMain->LoginFailures, 1);
        QVERIFY(!RestrictedMode());
        QCOMPARE(m_ended, 0);
    }

    // A project of the land program is refused in words before anything reads or changes it.
    void projectOfTheLandProgramIsRefusedInWords() {
        STEP(StartProgram());
        const QString path = DataPath(QStringLiteral("Участки.mds"));
        QVERIFY(QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), path));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        { const db::Connection opened(path, db::OpenMode::ReadWrite); } // as the land program leaves it
        const auto digest = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                                  : QByteArray();
        };
        const QByteArray before = digest();

        m_chooserAnswers << path;
        WndMain->tbOpenClick();
        QVERIFY(!dm->IsConnected());
        QCOMPARE(m_boxes->texts(),
                 QStringList{QStringLiteral("Ошибка при соединении с базой кадастровой оценки.\n\nФайл ") +
                             QDir::toNativeSeparators(path) +
                             QStringLiteral(" не является проектом этой программы: это проект программы Pratina "
                                            "(земельные участки). Откройте его в той программе.")});
        QCOMPARE(m_boxes->shown()[0].flags, AppMsg::Error);
        QCOMPARE(digest(), before);
        QCOMPARE(QDir(m_dataFolder).entryList(QDir::Files), QStringList{QStringLiteral("Участки.mds")});
    }

    // A lock file that a start which died left empty or half written names no holder: while it is
    // new the opening is refused, naming the file to remove; once it is older than a start takes,
    // the project opens.
    void lockFileOfAStartThatDiedIsClearedOnceOld_data() {
        AddLockFilesOfADeadStart(QStringLiteral("program cut"), "99999999\nStav"); // of a process id no system gives
    }
    void lockFileOfAStartThatDiedIsClearedOnceOld() {
        STEP(StartWithNewDatabase(QStringLiteral("Брошенная блокировка")));
        const QString path = dm->DatabasePath();
        dm->CloseDatabase();
        OpenPastALockFileOfADeadStart(WndMain, *dm, path, [&] {
            m_chooserAnswers << path;
            WndMain->tbOpenClick();
        }, *m_boxes, {QStringLiteral("admin"), QStringLiteral("secret")});
    }

    void cancelledLoginEndsTheProgram() {
        STEP(StartWithNewDatabase(QStringLiteral("Отмена")));
        m_chooserAnswers << dm->DatabasePath();
        WndMain->tbOpenClick();
        ModalDriver<TfrmLogin> cancel([](TfrmLogin* dialog, int) { dialog->reject(); });
        QTRY_COMPARE_WITH_TIMEOUT(m_ended, 1, kLoginWaitMs);
    }

    // Open and the recent list: the opened file moves to the front; a missing file is offered
    // for removal from the list, and "no" keeps it.
    void recentListFollowsOpeningsAndDropsMissingFiles() {
        STEP(StartWithNewDatabase(QStringLiteral("Первая")));
        const QString first = dm->DatabasePath();
        STEP(CreateDatabase(QStringLiteral("Вторая"), QStringLiteral("admin"), QString()));
        STEP(LoginWith({{QStringLiteral("admin"), QString()}}));
        const QString second = dm->DatabasePath();
        QCOMPARE(WndMain->RecentFiles, (QStringList{second, first}));

        WndMain->PageControl->setCurrentWidget(WndMain->tsMOs);
        m_chooserAnswers << first;
        WndMain->tbOpenClick();
        QCOMPARE(dm->DatabasePath(), first);
        QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsProperty);
        STEP(LoginWith({{QStringLiteral("admin"), QStringLiteral("secret")}}));
        QCOMPARE(WndMain->RecentFiles, (QStringList{first, second}));
        QCOMPARE(OpenProgramSettings()->value(QStringLiteral("DBKadastrPath2")).toString(), second);

        QVERIFY(QFile::remove(second));
        m_boxes->Answer(AppMsg::No);
        m_boxes->Answer(AppMsg::Yes);
        WndMain->RecentItemClick(1);
        QCOMPARE(m_boxes->texts().last(),
                 QStringLiteral("Файл \"") + QDir::toNativeSeparators(second) +
                     QStringLiteral("\" отсутствует на компьютере!!! Удалить его запись "
                                    "из истории файлов?"));
        QCOMPARE(WndMain->RecentFiles.size(), 2);
        WndMain->RecentItemClick(1);
        QCOMPARE(WndMain->RecentFiles, QStringList{first});
        QVERIFY(!OpenProgramSettings()->contains(QStringLiteral("DBKadastrPath2")));
        // The open database was never touched.
        QCOMPARE(dm->DatabasePath(), first);
    }

    // Save as writes a checked copy and opens it, keeping the sheet and asking no new login
    // counters; an existing file is replaced only after a question; a copy that cannot be
    // written keeps the current database open.
    void saveAsCopiesAndConfirmsReplacing() {
        STEP(StartWithNewDatabase(QStringLiteral("Исходная")));
        const QString original = dm->DatabasePath();
        dm->ADOKadastrConnection.execute(QStringLiteral("UPDATE ProjectData SET SenderName = ?"),
                                         {"отправитель"});

        const QString existing = DataPath(QStringLiteral("Копия.oks"));
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        m_boxes->Answer(AppMsg::No);
        m_chooserAnswers << existing;
        WndMain->tbSaveClick();
        // The question is the command's own; the save dialog asks nothing before it.
        QVERIFY(CreateStandardFileDialog(m_lastRequest)->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("Файл ") + QDir::toNativeSeparators(existing) +
                                               QStringLiteral(" существует. Перезаписать имеющийся файл?")});
        QCOMPARE(m_boxes->shown()[0].flags, AppMsg::Question);
        QCOMPARE(dm->DatabasePath(), original);
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("keep"));
        }

        // The open database itself is never the target.
        m_chooserAnswers << original;
        WndMain->tbSaveClick();
        QVERIFY2(m_boxes->texts().last().contains(QStringLiteral("открыт в программе")),
                 qPrintable(m_boxes->texts().last()));
        QCOMPARE(dm->DatabasePath(), original);

        // A copy that cannot be written is reported and the current database stays open.
        const QString unwritable = DataPath(QStringLiteral("нет/Копия.oks"));
        m_chooserAnswers << unwritable;
        WndMain->tbSaveClick();
        QCOMPARE(m_boxes->texts().last(),
                 QStringLiteral("Ошибка при создании файла ") + QDir::toNativeSeparators(unwritable));
        QCOMPARE(dm->DatabasePath(), original);

        WndMain->PageControl->setCurrentWidget(WndMain->tsRates);
        m_boxes->Answer(AppMsg::Yes);
        m_chooserAnswers << existing;
        WndMain->tbSaveClick();
        QCOMPARE(dm->DatabasePath(), existing);
        QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsRates);
        QCOMPARE(WndMain->RecentFiles.first(), existing);
        QVERIFY(!QFileInfo::exists(existing + QStringLiteral(".~tmp")));
        STEP(LoginWith({{QStringLiteral("clerk"), QStringLiteral("pw")}}));
        QVERIFY(RestrictedMode());
        dm->CloseDatabase();
        QCOMPARE(ReadProjectValue(existing, QStringLiteral("SenderName")).toString(),
                 QStringLiteral("отправитель"));
        QCOMPARE(ReadProjectValue(original, QStringLiteral("SenderName")).toString(),
                 QStringLiteral("отправитель"));
    }

    // Compaction leaves the former file as Name.~oks beside the compacted one, reopens the
    // database without a login and in the mode of the user logged in, keeps the sheet, and puts
    // the database at the front of the recent list; a second compaction replaces the backup.
    void compactionKeepsTheBackupAndTheLogin_data() {
        QTest::addColumn<Pair>("login");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("administrator") << Pair{"admin", "secret"} << false;
        QTest::newRow("restricted user") << Pair{"clerk", "pw"} << true;
    }
    void compactionKeepsTheBackupAndTheLogin() {
        QFETCH(Pair, login);
        QFETCH(bool, restricted);
        STEP(StartWithNewDatabase(QStringLiteral("Town")));
        const QString path = dm->DatabasePath();
        // Written by the administrator: the restricted user writes nothing.
        dm->ADOKadastrConnection.execute(QStringLiteral("UPDATE ProjectData SET SenderName = ?"),
                                         {"до сжатия"});
        m_chooserAnswers << path;
        WndMain->tbOpenClick();
        STEP(LoginWith({login}));
        QCOMPARE(RestrictedMode(), restricted);
        // The account logged in before the compaction keeps its rights after it.
        QCOMPARE(dm->MayWrite(), !restricted);
        WndMain->PageControl->setCurrentWidget(WndMain->tsPosels);

        for (int round = 0; round < 2; ++round) {
            WndMain->tbCompressClick();
            QVERIFY(dm->IsConnected());
            QCOMPARE(dm->DatabasePath(), path);
            STEP(NoLoginFollows());
            QCOMPARE(RestrictedMode(), restricted);
            QCOMPARE(dm->MayWrite(), !restricted);
            QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsPosels);
        }
        QVERIFY(m_boxes->shown().isEmpty());
        QCOMPARE(WndMain->RecentFiles.first(), path);
        const QStringList files = QDir(m_dataFolder).entryList(QDir::Files);
        QCOMPARE(files.filter(QStringLiteral(".~oks")), QStringList{QStringLiteral("Town.~oks")});
        QVERIFY(files.filter(QStringLiteral(".~tmp")).isEmpty());
        dm->CloseDatabase();
        QCOMPARE(ReadProjectValue(path, QStringLiteral("SenderName")).toString(),
                 QStringLiteral("до сжатия"));
        QCOMPARE(
            ReadProjectValue(DataPath(QStringLiteral("Town.~oks")), QStringLiteral("SenderName")).toString(),
            QStringLiteral("до сжатия"));
    }

    // A compaction that fails leaves the database under its own name, open again without a
    // login, and the next opening asks for the login as usual.
    void failedCompactionLeavesTheDatabaseOpenable() {
        STEP(StartWithNewDatabase(QStringLiteral("Сбой")));
        const QString path = dm->DatabasePath();
        // A folder where the compacted copy would be written makes the compaction fail.
        QVERIFY(QDir().mkpath(path + QStringLiteral(".~tmp")));

        WndMain->tbCompressClick();
        QCOMPARE(m_boxes->shown().size(), 1);
        QCOMPARE(m_boxes->shown()[0].flags, AppMsg::Error);
        QVERIFY(m_boxes->shown()[0].text.startsWith(QStringLiteral("0 ")));
        QVERIFY(!QFileInfo::exists(DataPath(QStringLiteral("Сбой.~oks"))));
        QVERIFY(dm->IsConnected());
        QCOMPARE(dm->DatabasePath(), path);
        STEP(NoLoginFollows());

        m_chooserAnswers << path;
        WndMain->tbOpenClick();
        STEP(LoginWith({{QStringLiteral("clerk"), QStringLiteral("pw")}}));
        QVERIFY(RestrictedMode());
    }

    // An export of the objects tab leaves nothing of its run open on the database: after a
    // compaction the process holds no descriptor of the former file, nor of its -wal and -shm.
    void exportThenCompactionKeepsNoFormerFileOpen() {
        STEP(StartWithNewDatabase(QStringLiteral("Objects")));
        dm->ADOKadastrConnection.exec(
            QStringLiteral("INSERT INTO Buildings (CadastralNo, CadastralNo2, Area, Cost) VALUES"
                           " ('76:01:0000001:0001', '76:01:0000001:0001', 50, 1000000),"
                           " ('76:01:0000001:0002', '76:01:0000001:0002', 40, 2000000)"));
        WndMain->PageControl->setCurrentWidget(WndMain->tsBuildings);
        frmBuildings->ReloadData(false);
        QVERIFY(dm->adsBuildings->recordCount() > 0);
        // The objects are written as numbered workbooks under the name chosen.
        m_chooserAnswers << DataPath(QStringLiteral("objects.xls"));
        WndMain->IdleUpdate();
        frmBuildings->tbSaveExcel->click();
        QVERIFY(QFileInfo::exists(DataPath(QStringLiteral("objects 1.xls"))));

        WndMain->tbCompressClick();
        QVERIFY(m_boxes->shown().isEmpty());
        STEP(NoLoginFollows());
        QVERIFY(dm->IsConnected());
#ifdef Q_OS_LINUX
        const std::optional<db::FileIdentity> former = db::IdentityOfFile(DataPath(QStringLiteral("Objects.~oks")));
        QVERIFY(former);
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(descriptors.filePath(fd));
            QVERIFY2(!(target.startsWith(m_dataFolder) && target.endsWith(QStringLiteral(" (deleted)"))),
                     qPrintable(target));
            const std::optional<db::FileIdentity> open = db::IdentityOfFile(descriptors.filePath(fd));
            QVERIFY2(!open || !open->sameFileAs(*former), qPrintable(target));
        }
#endif
    }

    // While another connection of the program has the database open, compaction refuses before
    // it copies anything: it says why and leaves the file and its backup as they were.
    void compactionIsRefusedWhileTheFileIsOpenElsewhere() {
        STEP(StartWithNewDatabase(QStringLiteral("Held")));
        const QString path = dm->DatabasePath();
        std::optional<db::Connection> other(std::in_place, path);
        db::Statement pending(*other, QStringLiteral("SELECT * FROM ProjectData"));
        other.reset(); // closed, but its statement keeps the file open
        // A folder where the compacted copy would be written: a copy, had it been tried, would
        // fail and say so instead of the refusal.
        const QString temporary = path + QStringLiteral(".~tmp");
        QVERIFY(QDir().mkpath(temporary));

        WndMain->tbCompressClick();
        QCOMPARE(m_boxes->shown().size(), 1);
        QVERIFY2(m_boxes->shown()[0].text.contains(QStringLiteral("еще открыт в программе")),
                 qPrintable(m_boxes->shown()[0].text));
        QVERIFY(!QFileInfo::exists(DataPath(QStringLiteral("Held.~oks"))));
        QVERIFY(QFileInfo(temporary).isDir());
        STEP(NoLoginFollows());
        QVERIFY(dm->IsConnected());
        QCOMPARE(dm->DatabasePath(), path);
    }

    // A tab form takes its place in its sheet and frees the empty form that held it.
    void dockedFormReplacesTheEmptyOne() {
        STEP(StartProgram());
        QPointer<TTabForm> empty = WndMain->Form(BuildingForm::Rates);
        auto* form = new TTabForm;
        WndMain->DockForm(BuildingForm::Rates, form);
        QCOMPARE(WndMain->Form(BuildingForm::Rates), form);
        QVERIFY(empty.isNull());
        QVERIFY(WndMain->tsRates->isAncestorOf(form));
    }

    // MarkTablesChanged marks the four main tabs but the one whose grid made the change.
    void markTablesChangedSparesTheChangingTab() {
        STEP(StartProgram());
        struct GridTab : TTabForm {
            TVantDBGrid* DataGrid() const override { return reinterpret_cast<TVantDBGrid*>(0x1); }
        };
        auto* posels = new GridTab;
        WndMain->DockForm(BuildingForm::Posels, posels);
        MarkTablesChanged(posels->DataGrid());
        for (BuildingForm form : AllForms())
            QCOMPARE(WndMain->Form(form)->NeedsReload, form == BuildingForm::MOs ||
                                                           form == BuildingForm::Rates ||
                                                           form == BuildingForm::Buildings);
        MarkTablesChanged();
        QVERIFY(posels->NeedsReload);
    }

    // Deleting municipalities from the municipalities tab compacts the database, which reopens it
    // and reloads every tab; the window is given back.
    void municipalitiesDeleteAllCompacts() {
        STEP(StartWithNewDatabase(QStringLiteral("Mos")));
        db::Connection& c = dm->ADOKadastrConnection;
        c.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES ('Первое'), ('Второе'), ('Третье')"));
        c.execute(QStringLiteral(
            "INSERT INTO Posels (MOsID, KLADR) SELECT ID, '7700000000000' FROM MOs WHERE Name = 'Третье'"));
        WndMain->PageControl->setCurrentWidget(WndMain->tsMOs);
        frmMOs->ReloadData(false);
        QCOMPARE(dm->adsMOs->recordCount(), 3);
        QTimer::singleShot(0, frmDeleteMOsQuestion, [] { frmDeleteMOsQuestion->accept(); });
        frmMOs->tbDeleteAllClick();
        QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("Удалены 2 муниципальных образования.")});
        STEP(NoLoginFollows());
        QVERIFY(dm->IsConnected());
        QVERIFY(QFileInfo::exists(DataPath(QStringLiteral("Mos.~oks"))));
        QCOMPARE(dm->adsMOs->recordCount(), 1);
        QVERIFY(WndMain->isEnabled());
    }

    // The settings page of the administrator: the open project in the words of real-estate
    // objects; the current address object goes to the project and the tabs, the decimals to the
    // project and the display formats once the page is left.
    void settingsPageShowsAndSavesTheProject() {
        STEP(StartWithNewDatabase(QStringLiteral("Настройки")));
        QCOMPARE(WndMain->Form(BuildingForm::Property), frmProperty);
        QVERIFY(WndMain->tsProperty->isAncestorOf(frmProperty));
        WndMain->IdleUpdate();
        QVERIFY(frmProperty->isEnabled());
        QVERIFY(frmProperty->gbDecimals->isEnabled() && frmProperty->btAdmPass->isEnabled());
        QCOMPARE(frmProperty->edName->text(), QStringLiteral("Настройки.oks"));
        QCOMPARE(QDir::fromNativeSeparators(frmProperty->edPath->text()), m_dataFolder + u'/');
        const QString region = dm->adtProjectData->fieldByName(QStringLiteral("KLADR"))->asString();
        QVERIFY(!frmProperty->edReg->text().isEmpty());
        QCOMPARE(frmProperty->edReg->text(), frmTreeKLADR->GetAddressByKLADR(region));

        QStringList labels;
        for (const QLabel* label : frmProperty->gbDecimals->findChildren<QLabel*>())
            labels << label->text();
        QCOMPARE(labels, (QStringList{"УПКС объектов", "КС объектов", "Ставки налогов", "Сборы налогов"}));
        // Nothing of land plots: no category, no plots left out of the potential.
        QVERIFY(frmProperty->findChildren<QCheckBox*>().isEmpty());
        QStringList texts;
        for (const QWidget* widget : frmProperty->findChildren<QWidget*>()) {
            texts << widget->toolTip();
            if (const auto* label = qobject_cast<const QLabel*>(widget)) texts << label->text();
            if (const auto* group = qobject_cast<const QGroupBox*>(widget)) texts << group->title();
        }
        for (const QString& word : {QStringLiteral("участ"), QStringLiteral("земел"), QStringLiteral("земл")})
            QVERIFY2(texts.filter(word, Qt::CaseInsensitive).isEmpty(),
                     qPrintable(texts.filter(word, Qt::CaseInsensitive).join(u'|')));

        const QString district = frmTreeKLADR->Codes().at(1);
        frmProperty->frmKLADR->OnChange(frmProperty->frmKLADR, district, QString());
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), QStringLiteral("KLADR")).toString(), district);
        QCOMPARE(frmBuildings->frmKLADR->GetKLADR(), district);
        QCOMPARE(frmRates->frmKLADR->GetKLADR(), district);

        frmProperty->udLenUPKS->stepDown();
        frmProperty->udLenUPKS->stepDown();
        frmProperty->udLenUPKS->stepDown();
        frmProperty->udLenSbor->stepUp();
        QCOMPARE(frmProperty->dbLenUPKS->text(), QStringLiteral("2"));
        frmBuildings->NeedsReload = false;
        WndMain->PageControl->setCurrentWidget(WndMain->tsBuildings);
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), QStringLiteral("LenSCCost")).toInt(), 2);
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), QStringLiteral("LenSbor")).toInt(), 1);
        QCOMPARE(dm->adsBuildings->fieldByName(QStringLiteral("SCCost"))->displayFormat(),
                 QStringLiteral("0.00;-0.00;#"));
        QCOMPARE(dm->adsBuildings->fieldByName(QStringLiteral("Sbor"))->displayFormat(),
                 QStringLiteral("0.0;-0.0;#"));
    }

    // A database copied from the template has the administrator "chief" without a password. The
    // administrator gives it one and creates the restricted user on the settings page; the user
    // then logs in and can change nothing: not the page, not an account, not a table.
    void administratorSetsThePasswordsAndTheUserWritesNothing() {
        STEP(StartProgram());
        const QString path = DataPath(QStringLiteral("Шаблон.oks"));
        QVERIFY(QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            db::Connection project(path);
            project.execute(QStringLiteral("UPDATE ProjectData SET KLADR = ?"), {QStringLiteral("7600000000000")});
        }
        m_chooserAnswers << path;
        WndMain->tbOpenClick();
        STEP(LoginWith({{QStringLiteral("chief"), QString()}}));
        QVERIFY(!RestrictedMode());
        WndMain->IdleUpdate();

        QVERIFY(ChangePairThroughDialog([] { frmProperty->btAdmPass->click(); }, QStringLiteral("chief"),
                                        QString(), QStringLiteral("strong")) > 0);
        // The user's pair is given with the password of the administrator who is logged in.
        QVERIFY(ChangePairThroughDialog([] { frmProperty->btUserPass->click(); }, QStringLiteral("clerk"),
                                        QStringLiteral("strong"), QStringLiteral("look")) > 0);
        QVERIFY(m_boxes->shown().isEmpty());
        const QString adminPass = ReadProjectValue(path, QStringLiteral("sAdmPass")).toString();
        QVERIFY2(adminPass.startsWith(kPasswordHashMarker), qPrintable(adminPass));
        QVERIFY(ReadProjectValue(path, QStringLiteral("sUserPass")).toString().startsWith(kPasswordHashMarker));

        m_chooserAnswers << path;
        WndMain->tbOpenClick();
        // The template's empty password no longer opens the database.
        STEP(LoginWith({{QStringLiteral("chief"), QString()}, {QStringLiteral("clerk"), QStringLiteral("look")}}));
        QVERIFY(RestrictedMode());
        QCOMPARE(WndMain->LoginFailures, 1);
        WndMain->IdleUpdate();
        QVERIFY(!frmProperty->isEnabled());

        const auto projectRow = [&] {
            db::Statement st(dm->ADOKadastrConnection, QStringLiteral("SELECT * FROM ProjectData"));
            QStringList values;
            while (st.step())
                for (int c = 0; c < st.columnCount(); ++c)
                    values << st.columnValue(c).toString();
            return values;
        };
        const QStringList before = projectRow();
        frmProperty->AddressChanged(frmTreeKLADR->Codes().at(1));
        frmProperty->udLenUPKS->setValue(2);
        frmProperty->btBeginPropClick();
        QCOMPARE(ChangePairThroughDialog([] { frmPass->Execute(true); }, QStringLiteral("clerk"),
                                         QStringLiteral("look"), QStringLiteral("mine")) > 0,
                 true);
        QCOMPARE(m_boxes->texts(),
                 QStringList{QStringLiteral("Пользователь с ограниченными правами не может изменять учетные записи")});
        WndMain->PageControl->setCurrentWidget(WndMain->tsBuildings);
        QCOMPARE(projectRow(), before);

        // No tab offers a command that writes.
        WndMain->IdleUpdate();
        for (QToolButton* button : {frmBuildings->tbAdd, frmBuildings->tbDelete, frmBuildings->tbDeleteAll,
                                    frmBuildings->tbLoadXML, frmBuildings->tbLoadExcel, frmBuildings->tbDeduction})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        WndMain->PageControl->setCurrentWidget(WndMain->tsProperty);
        WndMain->IdleUpdate();
        QVERIFY(!frmMaxRates->tbEdit->isEnabled());
    }

    void aboutBoxTellsWhatTheProgramIs() {
        STEP(StartProgram());
        QStringList lines;
        QString caption;
        ModalDriver<TAboutBox> about([&](TAboutBox* box, int) {
            caption = box->windowTitle();
            for (const QLabel* label : box->findChildren<QLabel*>())
                lines << label->text();
            box->OKButton->click();
        });
        WndMain->tbAbout->click();
        QCOMPARE(about.calls, 1);
        QCOMPARE(caption, QStringLiteral("О Программе \"Stavora\""));
        const QString all = lines.join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("объектов капитального строительства")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("земельных")) && !all.contains(QStringLiteral("pratina")),
                 qPrintable(all));
    }

    void exitClosesTheWindow() {
        STEP(StartProgram());
        WndMain->tbExit->click();
        QVERIFY(!WndMain->isVisible());
    }
};

QTEST_MAIN(TestBuildingApp)
#include "tst_building_app.moc"
