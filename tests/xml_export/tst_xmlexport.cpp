// The XML export run as the user starts it: the dialog over a project made from a fixture, the
// worker, the writers, and the part files compared byte for byte with golden files (each of
// which is also parsed back). XMLEXPORT_UPDATE_GOLDEN=1 writes the golden files anew.

#include "common/core/DateFormat.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/db/Statement.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/exchange/formSaveXML.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/DBEdit.h"
#include "common/ui/FileChooser.h"
#include "common/ui/formProgress.h"
#include "common/xml/CostResultWriter.h"
#include "common/xml/XMLDocument.h"
#include "common/xml/XMLPartFiles.h"
#include "land/DataMode.h"
#include "land/SaveDictionary.h"
#include "tests/fixtures/AdministratorSession.h"
#include "tests/fixtures/TableRows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The dialog and the writer get this fixed date instead of the system clock, because it ends up in
// the file names (01042024) and the golden files must match on whatever day the tests run.
const QDate kToday(2024, 4, 1);

// A file that cannot be opened reads as an empty array. In CompareWithGolden two such results
// would be equal, but the check of the XML declaration then fails on the empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls init() before each test, which gives it a fresh project file, an empty output
// folder and a newly shown dialog. Only m_dm and the temporary folder live through the whole run.
// A test sets up the dialog, runs Export() and hands the output folder to CompareWithGolden().
class TestXMLExport : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // The dialog holds pointers to this object's data set and connection, so m_dialog must go
    // first. The order of declaration ensures that on destruction, and init() and
    // cleanupTestCase() keep to it by hand.
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<TfrmSaveXML> m_dialog;
    QString m_chosen; // the save dialog's answer ("" cancels); the proposal is kept in m_proposed
    QString m_proposed;

    QString ProjectPath() const { return m_dir.filePath(QStringLiteral("Project.mds")); }
    QString OutFolder() const { return m_dir.filePath(QStringLiteral("out")); }

    // The statement runs over its own short-lived connection, beside the one m_dm keeps open on
    // the same file.
    void Sql(const QString& sql, const QVariantList& params = {}) {
        db::Connection connection(ProjectPath());
        connection.execute(sql, params);
    }

    // Runs the export click and returns the messages shown.
    QStringList Export() {
        QStringList shown;
        // The work sits in a void method because the QTRY_ and QVERIFY macros leave with a bare
        // return, which does not compile in a method that returns a value. After a timeout the
        // list stays empty and the test is already marked as failed.
        RunExport(shown);
        return shown;
    }
    void RunExport(QStringList& shown) {
        // Must outlive the click, the wait and the event processing below, since messages can come
        // up in each of them and are read only at the end.
        ScriptedMessageBoxes boxes;
        m_dialog->bbExportClick();
        // No worker exists when the click ends early, for example on missing required data, and
        // then there is nothing to wait for. The macro keeps the event loop turning while it
        // waits, so calls the worker queues to the dialog's thread are still served.
        if (m_dialog->Worker) QTRY_VERIFY_WITH_TIMEOUT(m_dialog->Worker->isFinished(), 20000);
        // Delivers what was still queued when the thread ended, so that a closing message is in
        // the list before it is read.
        QCoreApplication::processEvents();
        shown = boxes.texts();
    }

    // The files of the output folder against the golden folder of a case, byte for byte; each
    // is parsed back as a windows-1251 document.
    void CompareWithGolden(const QString& name) {
        const QString golden = QStringLiteral(TEST_SOURCE_DIR "/golden/") + name;
        // Both folders are listed in name order, so comparing the lists finds a missing part file
        // as well as a surplus one.
        const QStringList written = QDir(OutFolder()).entryList(QDir::Files, QDir::Name);
        if (qEnvironmentVariableIsSet("XMLEXPORT_UPDATE_GOLDEN")) {
            // The old folder goes first, or parts that are no longer written would stay behind as
            // golden files. The checks below still run on the fresh copies. Two tests share
            // "by_dates" and two share "by_regions", so in this mode each of them rewrites the
            // folder.
            QDir(golden).removeRecursively();
            QDir().mkpath(golden);
            for (const QString& file : written)
                QFile::copy(QDir(OutFolder()).filePath(file), QDir(golden).filePath(file));
        }
        QCOMPARE(written, QDir(golden).entryList(QDir::Files, QDir::Name));
        for (const QString& file : written) {
            const QByteArray bytes = ReadAll(QDir(OutFolder()).filePath(file));
            QCOMPARE(bytes, ReadAll(QDir(golden).filePath(file)));
            QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<"));
            // Parsing guards against a golden file that was itself recorded from malformed output;
            // byte equality alone would accept it.
            const auto parsed = LoadXMLDocument(QDir(OutFolder()).filePath(file));
            QVERIFY(parsed->document.document_element());
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        frmProgress = new TfrmProgress();
        // Stands in for the file dialog: it notes the proposed path and answers with m_chosen,
        // where an empty list means the user cancelled. The lambda captures this, so
        // cleanupTestCase() takes it out again.
        SetFileChooserHandler([this](const FileDialogRequest& request) {
            m_proposed = request.startPath;
            return m_chosen.isEmpty() ? QStringList() : QStringList{m_chosen};
        });
    }

    void cleanupTestCase() {
        m_dialog.reset();
        m_dm.reset();
        SetFileChooserHandler({});
        delete frmProgress;
        frmProgress = nullptr;
    }

    void init() {
        // The dialog and then the database must let go of the project before its file is replaced
        // below.
        m_dialog.reset();
        if (m_dm) m_dm->CloseDatabase();
        // QFile::copy does not overwrite, so the old project has to be gone. The -wal and -shm
        // files go with it because SQLite would otherwise find the journal of the previous
        // database beside the new one.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(ProjectPath() + suffix);
        QDir(OutFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(OutFolder()));
        QVERIFY(QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), ProjectPath()));
        // The copy takes over the permissions of the template, which may be read-only, while the
        // tests need to write to the project.
        QFile::setPermissions(ProjectPath(), QFile::ReadOwner | QFile::WriteOwner);
        {
            // The block ends this connection before m_dm opens the same file.
            db::Connection connection(ProjectPath());
            connection.exec(QString::fromUtf8(ReadAll(QStringLiteral(TEST_SOURCE_DIR "/fixtures/project.sql"))));
        }
        if (!m_dm) {
            m_dm = std::make_unique<Tdm>();
            SettleAdministratorAtEachOpening(*m_dm);
        }
        QVERIFY(m_dm->OpenDatabase(ProjectPath(), true));
        m_dialog = std::make_unique<TfrmSaveXML>(SaveXMLSetup{m_dm->adtProjectData, &m_dm->ADOKadastrConnection,
                                                              &Tdm::DatabasePath, CostResultSource{},
                                                              &SaveLandDictionary});
        // Set before show(), so that whatever the form prepares on showing already sees the fixed
        // date.
        m_dialog->Today = [] { return DaysFromDate(kToday); };
        m_dialog->ExportMode = -1;
        m_dialog->show(); // FormShow
        // The full name the dialog is expected to propose: prefix, sender, recipient code
        // 123456789012, region 76, the date 01042024 and part number 0001. The sender's part
        // deliberately holds an ampersand and a letter outside windows-1251.
        m_chosen = QDir(OutFolder()).filePath(QStringLiteral("COST_ДИО РегионОтдел & Co ü_123456789012_76_01042024_0001.xml"));
    }

    void costResultsInOneFile() {
        QCOMPARE(Export(), QStringList({"Не выгружены участки с неверным кадастровым номером (1):\nплохой"}));
        // The proposal: no "/" or quotation mark of the sender's name, the first part's number.
        QCOMPARE(QFileInfo(m_proposed).fileName(), QFileInfo(m_chosen).fileName());
        // The plot with the malformed number is reported and left out, and it does not stop the
        // export of the others.
        QCOMPARE(m_dialog->Worker->Exported, 6);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        CompareWithGolden(QStringLiteral("one_file"));
    }

    void costResultsByRegions() {
        QVERIFY(m_dialog->cbDivXMLReg->isEnabled()); // two cadastral regions
        // click() rather than setChecked(), because only a click emits clicked(), as a user's
        // action would. The next line checks that the choice reached the project data.
        m_dialog->cbDivXMLReg->click();
        QCOMPARE(m_dm->adtProjectData->fieldByName(QStringLiteral("DivideXMLReg"))->asInteger(), 1);
        Export();
        // Region 76 comes back after 50 in block order: its second series goes on with 0002.
        CompareWithGolden(QStringLiteral("by_regions"));
    }

    void costResultsByDates() {
        m_dialog->cbSaveDataXML->setChecked(true);
        // Exporting by dates swaps the inputs: the single project date is locked and the range
        // pickers open up.
        QVERIFY(!m_dialog->DBEdit2->isEnabled() && m_dialog->dtpStart->isEnabled());
        m_dialog->dtpStart->setDate(QDate(2024, 3, 1));
        m_dialog->dtpEnd->setDate(QDate(2024, 3, 5));
        Export();
        CompareWithGolden(QStringLiteral("by_dates"));
    }

    // A stored date with a time of day (as older imports kept it) belongs to its day: in the
    // range that ends on that day, and in the one group and file of that day.
    void costResultsByDatesCompareDays() {
        // Dates are stored as day numbers with the time as a fraction: 0.6 is 14:24 and 0.25 is
        // 06:00. Compared raw, a plot saved on 5 March at 14:24 would fall after a range ending on
        // 5 March. The result must equal that of costResultsByDates, hence the same golden folder.
        Sql(QStringLiteral("UPDATE Parcels SET DateSaveXML = DateSaveXML + 0.6, DocDateXML = DocDateXML + 0.25 "
                           "WHERE CadastralNo IN ('76:02:0201001:0001', '50:01:0010101:0007', "
                           "'76:01:0101001:0002', '76:01:0101002:0005')"));
        m_dialog->cbSaveDataXML->setChecked(true);
        m_dialog->dtpStart->setDate(QDate(2024, 3, 1));
        m_dialog->dtpEnd->setDate(QDate(2024, 3, 5));
        Export();
        CompareWithGolden(QStringLiteral("by_dates"));
    }

    void costResultsInSmallParts() {
        m_dialog->Limits = {1, 1000, 1300};
        // A name of the user's own is used as typed.
        m_chosen = QDir(OutFolder()).filePath(QStringLiteral("parts.xml"));
        Export();
        CompareWithGolden(QStringLiteral("small_parts"));
    }

    // What the worker leaves after a cancel at the k-th plot: the plots before it, in a complete
    // document.
    void costResultsCancelledAfterRows() {
        // Drives the writer directly, without dialog or thread, so the place of the cancel is
        // exact. The project values the writer needs are therefore filled in by hand.
        XMLExportProject project;
        project.KLADR = QStringLiteral("7600000000000");
        project.SenderName = QStringLiteral("Отправитель");
        project.RecipientKod = QStringLiteral("123456789012");
        project.Today = DaysFromDate(kToday);
        XMLPartFiles files({OutFolder(), QStringLiteral("cancel"), {}, {}, false});
        CostResultWriter writer(project, files, false);
        db::Connection connection(ProjectPath());
        db::Statement rows(connection, QStringLiteral("SELECT CadastralNo, CadastralNo2, CadastralBlock, NewSCCost, "
                                                      "NewCost FROM Parcels ORDER BY CadastralBlock, CadastralNo"));
        // The count is tested before step(), so the loop stops after four plots without fetching a
        // fifth.
        for (int k = 0; k < 4 && rows.step(); ++k)
            writer.Add({rows.columnText(0), rows.columnText(1), rows.columnText(2), {}, {}, {}, {},
                        rows.columnDouble(3), rows.columnDouble(4)});
        // Needed after a cut-off run too: it is what completes the document, which
        // CompareWithGolden then parses back.
        writer.Finish();
        CompareWithGolden(QStringLiteral("cancel_after_4"));
    }

    void costResultsOfAnEmptyTable() {
        Sql(QStringLiteral("DELETE FROM Parcels"));
        m_dialog->cbSaveDataXML->setChecked(true); // no group: no date in the name either
        QCOMPARE(Export(), QStringList());
        CompareWithGolden(QStringLiteral("empty"));
    }

    void dictionaryOfEachCategory_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("zeroNoSave");
        for (int category = 1; category <= 7; ++category)
            QTest::addRow("category %d", category) << category << false;
        // Repeats one category with the zero filter on. Its golden folder is
        // dictionary_3_no_zeros, beside dictionary_3 of the plain row.
        QTest::addRow("category 3 without zeros") << 3 << true;
    }
    void dictionaryOfEachCategory() {
        QFETCH(int, category);
        QFETCH(bool, zeroNoSave);
        // init() has already shown the dialog in mode -1; the mode and category set here take
        // effect at the export click.
        m_dialog->ExportMode = 2;
        m_dialog->CategoryID = category;
        m_dialog->cbZeroNoSave->setChecked(zeroNoSave);
        m_chosen = QDir(OutFolder()).filePath(QStringLiteral("CCD_ДИО РегионОтдел & Co ü_01042024_0001.xml"));
        QCOMPARE(Export(), QStringList());
        QCOMPARE(QFileInfo(m_proposed).fileName(), QFileInfo(m_chosen).fileName());
        CompareWithGolden(QStringLiteral("dictionary_%1%2").arg(category).arg(zeroNoSave ? "_no_zeros" : ""));
    }

    void requiredDataIsChecked_data() {
        // Each row spoils one column of the otherwise valid project row and names the single
        // message expected. Blanks alone count as no sender, and a code of 11 characters is told
        // apart from a missing one.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << "Date" << QVariant() << "Введите дату определения кадастровой стоимости.";
        QTest::newRow("blank sender") << "SenderName" << QVariant("   ") << "Введите название организации отправителя.";
        QTest::newRow("no recipient") << "RecipientKod" << QVariant() << "Введите код организации получателя.";
        QTest::newRow("11 characters") << "RecipientKod" << QVariant("12345678901")
                                       << "Введите правильно код организации получателя (12 знаков).";
    }
    void requiredDataIsChecked() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        // This is the data set the dialog itself works on, so the export starts with an unposted
        // edit pending.
        db::TDataSet& project = *m_dm->adtProjectData;
        project.edit();
        project.fieldByName(column)->setValue(value);
        // The proposal of an earlier test would otherwise still be here and make the check below
        // fail.
        m_proposed.clear();
        QCOMPARE(Export(), QStringList{message});
        QVERIFY(m_proposed.isEmpty()); // no save dialog
        QCOMPARE(project.state(), db::TDataSet::State::Browse); // the edit was posted
        QVERIFY(QDir(OutFolder()).isEmpty());
    }

    void deleteOverAWholeDateEmptiesIt() {
        TDBEdit* edit = m_dialog->DBEdit2;
        QCOMPARE(edit->text(), QStringLiteral("01.01.2024"));
        // Selects "01." only, so Delete works as in an ordinary edit and leaves "01.2024".
        // Emptying the date is reserved for a selection of the whole text.
        edit->setSelection(0, 3);
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), QStringLiteral("01.2024"));
        edit->setText(QStringLiteral("01.01.2024"));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QVERIFY(edit->text().isEmpty());
        // A separate connection sees only what reached the file, so this proves the null was
        // stored and not just shown.
        db::Connection connection(ProjectPath());
        QVERIFY(connection.scalar(QStringLiteral("SELECT \"Date\" FROM ProjectData")).isNull());
    }

    // A user who may not change the project exports what is stored: the edits are read-only,
    // Delete empties no date, the choice of a series per region holds for that export only, and
    // the project row keeps every value, also once the dialog is hidden.
    void aRestrictedUserExportsWithoutChangingTheProjectData() {
        // Replaces the dialog from init(), because the permission callback is part of the setup
        // passed to the constructor.
        m_dialog = std::make_unique<TfrmSaveXML>(SaveXMLSetup{m_dm->adtProjectData, &m_dm->ADOKadastrConnection,
                                                              &Tdm::DatabasePath, CostResultSource{},
                                                              &SaveLandDictionary, false, [] { return !RestrictedMode(); }});
        m_dialog->Today = [] { return DaysFromDate(kToday); };
        m_dialog->ExportMode = -1;
        const bool wasRestricted = RestrictedMode();
        // The account is program-wide state. The guard puts it back even when a failed check
        // returns early, so later tests do not run restricted.
        const auto restore = qScopeGuard([wasRestricted] { SettleProgramAccount(wasRestricted); });
        SettleProgramAccount(ProjectAccount::Restricted);
        db::Connection connection(ProjectPath());
        const QString projectRow = QStringLiteral("SELECT * FROM ProjectData");
        // Taken before the dialog is shown, so a change made by showing it would be noticed as
        // well.
        const QStringList stored = TableRows(connection, projectRow);
        m_dialog->show();
        for (TDBEdit* edit : m_dialog->findChildren<TDBEdit*>())
            QVERIFY2(edit->isReadOnly(), qPrintable(edit->FieldName()));
        QVERIFY(!m_dialog->DateTimePicker2->isEnabled() && !m_dialog->DateTimePicker5->isEnabled());
        // Typing into the read-only edit must have no effect; the comparison of the project row
        // after hiding the dialog would reveal it.
        QTest::keyClicks(m_dialog->DBEdit7, QStringLiteral(" Ltd"));
        m_dialog->DBEdit2->selectAll();
        QTest::keyClick(m_dialog->DBEdit2, Qt::Key_Delete);
        QCOMPARE(m_dialog->DBEdit2->text(), QStringLiteral("01.01.2024"));
        m_dialog->cbDivXMLReg->click();
        Export();
        CompareWithGolden(QStringLiteral("by_regions"));
        m_dialog->hide();
        // Compared after hide() so that an edit posted on closing would show up too.
        QCOMPARE(TableRows(connection, projectRow), stored);
        QVERIFY(!m_dm->adtProjectData->isEditing());
        // Showing the dialog again proves that the region choice was not remembered.
        m_dialog->show();
        QVERIFY(!m_dialog->cbDivXMLReg->isChecked());
    }

    void aFailedWriteSaysWhatFailed() {
        // The folder does not exist, so the failure comes from writing the file and not from the
        // checks before the save dialog.
        m_chosen = m_dir.filePath(QStringLiteral("no/such/folder/COST.xml"));
        const QStringList shown = Export();
        QCOMPARE(shown.size(), 1);
        // Only the start is compared, since the path of the temporary folder differs from run to
        // run.
        QVERIFY(shown[0].startsWith(QStringLiteral("Ошибка при выгрузке данных в XML!!!\nНе удалось записать файл")));
        QVERIFY(QDir(OutFolder()).isEmpty());
    }
};

QTEST_MAIN(TestXMLExport)
#include "tst_xmlexport.moc"
