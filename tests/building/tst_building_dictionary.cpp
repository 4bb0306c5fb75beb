// The indicators tab of the building program and its cost dictionary: the grid and its header, the
// commands for the administrator and the restricted user, delete all, the load from Excel with
// its reload or compaction, and the export through the real dialog and worker, compared byte for
// byte with golden files. BUILDING_UPDATE_GOLDEN=1 writes the golden files anew.
#include "BuildingFixture.h"
#include "DictionaryFixture.h"

#include "building/BuildingRecord.h"
#include "building/DataMode.h"
#include "building/SaveDictionary.h"
#include "building/WindowMain.h"
#include "building/formDictionary.h"
#include "common/core/DateFormat.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Statement.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/exchange/formSaveXML.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "common/ui/ProgramSettings.h"
#include "common/ui/formProgress.h"
#include "common/xml/XMLDocument.h"
#include "tests/fixtures/AdministratorSession.h"

#include <QDir>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <pugixml.hpp>

namespace {

// An unreadable or absent file yields an empty array, the same as an empty file, so callers that
// need to tell them apart must check the file list first, as CompareWithGolden does.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The attribute of every child element of a tag, in order.
QStringList ChildCodes(pugi::xml_node parent, const char* tag, const char* attribute) {
    // A child without the attribute still adds an entry, an empty string, so the list keeps one
    // entry per element. A null parent gives an empty list, because pugixml lets a missing node be
    // iterated.
    QStringList codes;
    for (pugi::xml_node child : parent.children(tag))
        codes << QString::fromUtf8(child.attribute(attribute).value());
    return codes;
}

// The main window of the tests: the compaction is counted rather than run.
class CountingMainWindow : public TWndMain {
public:
    // Raised by the override below, so a test can tell that the tab asked for a compaction while
    // the project file itself stays untouched.
    int compactions = 0;
    void tbCompressClick() override { ++compactions; }
};

} // namespace

// Each test builds its own program state through Start, on a fresh copy of the project, and
// cleanup takes it down again. The window, the data module and the dialogs are program-wide
// globals, so a test that skipped either step would work on leftovers of the one before.
class TestBuildingDictionary : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The project copy of the running test, set by Start. StoredRows and the simulated import open
    // it through connections of their own, beside the one the tab uses.
    QString m_path;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    // The same object as WndMain, kept under its own type to reach the counter. WndMain is the
    // pointer that gets deleted; this one is merely cleared.
    CountingMainWindow* m_window = nullptr;
    QString m_chosen; // the save dialog's answer
    // The path the save dialog was opened with, recorded by the handler of initTestCase; it shows
    // the name the program suggests, whatever m_chosen answers.
    QString m_proposed;
    // Numbers the project copies, since the temporary folder is shared by the whole run:
    // dictionary1.oks, then dictionary2.oks and so on.
    int m_count = 0;

    // Start empties and recreates this folder, so whatever is listed in it afterwards was written
    // by the current test's export.
    QString OutFolder() const { return m_dir.filePath(QStringLiteral("out")); }
    // Counts through a new connection, so it tells what the project file holds, whereas
    // adsDictionary's recordCount tells what the tab has loaded. The deletion test compares both.
    int StoredRows() const {
        return db::Connection(m_path).scalar(QStringLiteral("SELECT COUNT(*) FROM Dictionary")).toInt();
    }

    // The order matters: the project is filled before the data module opens it, the settings file
    // and the account are settled before any program object exists, and WndMain is set before the
    // forms that take it as parent. An empty list of rows gives a project without indicators.
    void Start(const std::vector<IndicatorRow>& rows) {
        m_path = CopyBuildingTemplate(m_dir, QStringLiteral("dictionary%1.oks").arg(++m_count));
        db::Connection(m_path).exec(QString::fromUtf8(kDictionaryProjectSql));
        InsertIndicators(m_path, rows);
        SetProgramSettingsFile(m_dir.filePath(QStringLiteral("settings.ini")));
        SettleProgramAccount(ProjectAccount::Administrator);
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
        dm = new Tdm;
        SettleAdministratorAtEachOpening(*dm);
        m_window = new CountingMainWindow;
        WndMain = m_window;
        frmProgress = new TfrmProgress(WndMain, TfrmProgress::ButtonCaption::Stop);
        frmSaveXML =
            new TfrmSaveXML({dm->adtProjectData, &dm->ADOKadastrConnection, &Tdm::DatabasePath,
                             CostResultSource{CostResultSource::Table::Buildings}, &SaveBuildingDictionary},
                            WndMain);
        // The day is fixed because it enters the suggested file name: 1 April 2024 becomes the
        // 01042024 that init puts into m_chosen. With the real day the name comparison would fail
        // on any other date.
        frmSaveXML->Today = [] { return DaysFromDate(QDate(2024, 4, 1)); };
        new TfrmDictionary(WndMain);
        QVERIFY(dm->OpenDatabase(m_path, true));
        dm->SetDisplayFormats();
        frmDictionary->LoadTable();
        WndMain->PageControl->setCurrentWidget(WndMain->tsDictionary);
        // A Qt widget under a disabled ancestor is disabled too, so without these two lines the
        // tests could not read a tool button's own state or click it.
        WndMain->WindowEnabled = true;
        WndMain->centralWidget()->setEnabled(true);
        // CompareWithGolden expects exactly one file here, so anything left by an earlier test has
        // to go first.
        QDir(OutFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(OutFolder()));
    }

    // Runs the tab's export command with the dialog answered as a user would; the messages shown.
    QStringList ExportFromTheTab() {
        // Assigning a new object directly would construct it before the old one is destroyed, and
        // the old one's restoring of the previous handler would then displace the new one.
        m_boxes.reset(); // the handler before it comes back first
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
        // The button's state is refreshed on idle, so it is brought up to date before being read.
        // The bracketed texts returned here and below stand in for messages, so a failed
        // comparison names the stage that was not passed.
        frmDictionary->IdleUpdate();
        if (!frmDictionary->tbSaveXML->isEnabled()) return {QStringLiteral("<disabled>")};
        // Queued before the click because the click does not come back until the dialog closes;
        // the timer fires in the dialog's own event loop and presses its export button there.
        QTimer::singleShot(0, frmSaveXML, [] { frmSaveXML->bbExportClick(); });
        frmDictionary->tbSaveXML->click();
        // No worker means the export was refused before it started, and the messages alone are
        // then the result. Otherwise the wait, at most 20 seconds, keeps handling events, so the
        // worker's signals still reach the dialog.
        if (frmSaveXML->Worker && !QTest::qWaitFor([] { return frmSaveXML->Worker->isFinished(); }, 20000))
            return {QStringLiteral("<still running>")};
        // Delivers what the worker posted while finishing, so that its closing message is in the
        // list returned.
        QCoreApplication::processEvents();
        return m_boxes->texts();
    }

    // The one written file against the golden one, byte for byte; the parsed document.
    std::shared_ptr<XMLDocumentData> CompareWithGolden(const QString& name) {
        // Each golden document has a folder of its own, and the file inside carries the same name
        // as the exported one, so the name is compared as well as the bytes.
        const QString golden = QStringLiteral(TEST_SOURCE_DIR "/golden/") + name;
        const QStringList written = QDir(OutFolder()).entryList(QDir::Files, QDir::Name);
        // The golden folder is replaced before the checks below, so in such a run the byte
        // comparison sets the export against its own fresh copy. The file name and the document's
        // opening are still checked independently.
        if (qEnvironmentVariableIsSet("BUILDING_UPDATE_GOLDEN")) {
            QDir(golden).removeRecursively();
            QDir().mkpath(golden);
            for (const QString& file : written)
                QFile::copy(QDir(OutFolder()).filePath(file), QDir(golden).filePath(file));
        }
        // The QtTest macros leave the enclosing function with a plain return, which would not
        // compile in one that returns a pointer, hence the lambda. A failure inside is recorded,
        // but the function goes on to the return below.
        [&] {
            QCOMPARE(written, QStringList{QFileInfo(m_chosen).fileName()});
            QCOMPARE(QDir(golden).entryList(QDir::Files, QDir::Name), written);
            const QByteArray bytes = ReadAll(QDir(OutFolder()).filePath(written.first()));
            QCOMPARE(bytes, ReadAll(QDir(golden).filePath(written.first())));
            QVERIFY(bytes.startsWith(
                "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Cadastral_Cost_Dictionary>"));
        }();
        // Null when nothing was written, so callers verify the pointer before using the document.
        return written.isEmpty() ? nullptr : LoadXMLDocument(QDir(OutFolder()).filePath(written.first()));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Stands in for the system's file dialog throughout the run. It reads m_chosen at each
        // call, so a test can change the answer at any time; an empty m_chosen gives an empty
        // list, as if the user had cancelled.
        SetFileChooserHandler([this](const FileDialogRequest& request) {
            m_proposed = request.startPath;
            return m_chosen.isEmpty() ? QStringList() : QStringList{m_chosen};
        });
    }
    // The handler captures this object, so it is taken out before the object is gone.
    void cleanupTestCase() { SetFileChooserHandler({}); }

    // Set anew for each test. The folder itself need not exist yet, since Start creates it, but
    // the name must equal the one the program proposes for the fixed day.
    void init() { m_chosen = QDir(OutFolder()).filePath(QStringLiteral("CCD_ДИО Регион_01042024_0001.xml")); }

    void cleanup() {
        // The window goes before the data module because its dialogs were given pointers to the
        // module's dataset and connection. The globals are cleared one by one, since deleting the
        // objects leaves the pointers dangling.
        delete WndMain; // the tab, the dialogs and the progress window go with it
        WndMain = nullptr;
        m_window = nullptr;
        frmProgress = nullptr;
        frmSaveXML = nullptr;
        delete dm;
        dm = nullptr;
        m_boxes.reset();
        // The account outlives the objects deleted above, so a test that ended as the restricted
        // user must not pass that on to the next.
        SettleProgramAccount(ProjectAccount::Administrator);
    }

    // Every row is placed where its code belongs or named in the message; the file is the golden
    // one. Districts, cities and localities directly under the region are districts, each once;
    // a city inside a district and every locality belong to their district or city.
    void dictionaryPlacesEveryTerritory() {
        // The full set of sample indicators, including the five rows that the export has to
        // refuse.
        Start({std::begin(kIndicators), std::end(kIndicators)});
        QCOMPARE(ExportFromTheTab(),
                 QStringList{"Не выгружены показатели (5):\n"
                             "Москва г (7700000000000): код КЛАДР не из региона проекта\n"
                             "Пусто: нет кода КЛАДР, кадастрового квартала и кадастрового номера\n"
                             "Плохой код (76001): неверный код КЛАДР\n"
                             "Первый р-н (повтор) (7600100000000): код КЛАДР повторяется\n"
                             "Деревня без района д (7600300000100): нет строки района (города) 76003000000"});
        // The handler answered with m_chosen regardless, so this is the check that the program
        // suggested that name by itself.
        QCOMPARE(QFileInfo(m_proposed).fileName(), QFileInfo(m_chosen).fileName());
        const auto parsed = CompareWithGolden(QStringLiteral("dictionary"));
        QVERIFY(parsed);
        // pugixml nodes are handles into the document, so parsed has to stay alive as long as any
        // of them is used.
        const pugi::xml_node oks =
            parsed->document.child("Cadastral_Cost_Dictionary").child("Package").child("OKS");
        const pugi::xml_node region = oks.child("RegionRF");
        QCOMPARE(ChildCodes(oks, "RegionRF", "Code_KLADR"), QStringList{"76000000000"});
        // The codes read as region 2 digits, district 3, city 3, locality 3. So 76 001 000 000 is
        // a district, 76 000 001 000 a city directly under the region and 76 000 000 003 a
        // locality directly under it; all become District elements.
        QCOMPARE(ChildCodes(region, "District", "Code_KLADR"),
                 QStringList({"76001000000", "76000001000", "76000000003", "76002000000"}));
        const auto localities = [&](const char* district) {
            return ChildCodes(region.find_child_by_attribute("District", "Code_KLADR", district), "Locality",
                              "Code_KLADR");
        };
        // The city 76 001 001 000 and the locality 76 001 001 001 inside it stand side by side
        // under district 001; the city does not become a level of its own.
        QCOMPARE(localities("76001000000"), QStringList({"76001001000", "76001001001"}));
        QCOMPARE(localities("76000001000"), QStringList{"76000001001"});
        // An absent district would give an empty list too; the list of districts compared above is
        // what proves that this one exists.
        QCOMPARE(localities("76000000003"), QStringList{});
        QCOMPARE(localities("76002000000"), QStringList{"76002000005"});
        // Blocks and objects are siblings of the region, not parts of a district. The object
        // elements are named OKS like their parent, so the name occurs on two levels.
        QCOMPARE(ChildCodes(oks, "Cadastral_Block", "Cadastral_Number"),
                 QStringList({"76:01:0000001", "76:02:0000002"}));
        QCOMPARE(ChildCodes(oks, "OKS", "Cadastral_Number"),
                 QStringList({"76:01:0000001:0001", "76:02:0000002:0002"}));

        // A Realty: the region's row, three decimals, kind 5 empty.
        const pugi::xml_node realty = region.child("Realty");
        // Each child becomes one line of name, code, minimum, average and maximum. A missing code
        // leaves an empty place, which is why two spaces follow Construction in the expected text.
        QStringList children;
        for (pugi::xml_node child : realty.children())
            children << QString::fromUtf8(child.name()) + ' ' + child.attribute("Assignation_Code").value() +
                            ' ' + child.attribute("Value_Min").value() + ' ' +
                            child.attribute("Value_Average").value() + ' ' +
                            child.attribute("Value_Max").value();
        // Kind n of the region's row holds 1000 + n, then half and one more: kind 4 gives
        // 1004.000, 1004.500 and 1005.000. Kinds 1 to 3 are buildings, 6 and 7 flats. The empty
        // kind 5 is still written, with plain zeros without decimals.
        QCOMPARE(children,
                 QStringList({"Building 204001000000 1001.000 1001.500 1002.000",
                              "Building 204002000000 1002.000 1002.500 1003.000",
                              "Building 204003000000 1003.000 1003.500 1004.000",
                              "Construction  1004.000 1004.500 1005.000", "Uncompleted_Construction  0 0 0",
                              "Flat 206001000000 1006.000 1006.500 1007.000",
                              "Flat 206002000000 1007.000 1007.500 1008.000"}));
        // An object carries its two kinds of premises only.
        QStringList flats;
        // Looks into the first of the two objects. Iterating over whatever children it has, rather
        // than asking for flats, makes an unwanted building or construction show up in the
        // comparison.
        for (pugi::xml_node flat : oks.child("OKS").children())
            flats << QString::fromUtf8(flat.name()) + ' ' + flat.attribute("Assignation_Code").value() + ' ' +
                         flat.attribute("Value_Average").value();
        QCOMPARE(flats, QStringList({"Flat 206001000000 1306.500", "Flat 206002000000 1307.500"}));
        // The region, four districts, four localities, two blocks and two objects.
        QCOMPARE(frmSaveXML->Worker->Exported, 13);
    }

    // Without any indicator the document is still whole: the region with zeros and nothing else.
    void emptyDictionaryGivesTheRegionWithZeros() {
        Start({});
        frmDictionary->IdleUpdate();
        QVERIFY(!frmDictionary->tbSaveXML->isEnabled());
        // The dialog can still be opened from elsewhere; the worker writes the region alone.
        QTimer::singleShot(0, frmSaveXML, [] { frmSaveXML->bbExportClick(); });
        // Bypasses the disabled button. The timer set above presses the export button once the
        // dialog runs its event loop.
        frmSaveXML->ExportDictionary(0);
        QVERIFY(frmSaveXML->Worker);
        QTRY_VERIFY_WITH_TIMEOUT(frmSaveXML->Worker->isFinished(), 20000);
        QCOMPARE(m_boxes->texts(), QStringList());
        const auto parsed = CompareWithGolden(QStringLiteral("dictionary_empty"));
        QVERIFY(parsed);
        const pugi::xml_node region = parsed->document.child("Cadastral_Cost_Dictionary")
                                          .child("Package")
                                          .child("OKS")
                                          .child("RegionRF");
        // pugixml returns an empty string for anything missing along the path, so a "0" also
        // proves that the region, its Realty and a Building were written.
        QCOMPARE(region.child("Realty").child("Building").attribute("Value_Average").value(), "0");
        QVERIFY(!region.child("District"));
    }

    void gridShowsTheIndicatorsUnderTheirKinds() {
        Start({kIndicators[0], kIndicators[13]});
        // The second pass repeats the same checks after a reload, which must neither leave a
        // second grid behind nor add columns or header cells to the first.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) frmDictionary->LoadTable(); // again, as after opening another database
            TVantDBGrid* grid = frmDictionary->Grid;
            QCOMPARE(frmDictionary->findChildren<TVantDBGrid*>().size(), 1);
            QCOMPARE(grid->objectName(), QStringLiteral("DBDictionary"));
            // One column for the row number, three for the territory, block and object, then
            // minimum, average and maximum for seven kinds: 4 + 3 * 7 = 25.
            QCOMPARE(grid->GetColCount(), 25);
            QCOMPARE(grid->GetFixedRows(), 4);
            QCOMPARE(grid->Header.TitleRow, 2);
            QCOMPARE(grid->Column(1).Field.GetTitle(), QStringLiteral("Регион/Район/Населенный пункт"));
            QCOMPARE(grid->Column(2).Field.GetTitle(), QStringLiteral("Кадастровый\r\nквартал"));
            QCOMPARE(grid->Column(3).Field.GetTitle(), QStringLiteral("Кадастровый\r\nномер ОКС"));
            // Kind k, counted from 0, starts at column 4 + 3 * k, so the last kind, k = 6, takes
            // columns 22 to 24. Its average is column 23, bound to the field Av7 below.
            QCOMPARE(grid->Column(4 + 3 * 6).Field.GetTitle(), QStringLiteral("Мин."));
            QCOMPARE(grid->Column(5 + 3 * 6).Field.GetTitle(), QStringLiteral("Среднее"));
            QCOMPARE(grid->Column(6 + 3 * 6).Field.GetTitle(), QStringLiteral("Макс."));
            QCOMPARE(grid->Column(5 + 3 * 6).Field.GetField()->fieldName(), QStringLiteral("Av7"));
            // The classes of objects over their kinds.
            const struct {
                // The extras count cells beyond the first: column 4 with 8 more covers 4 to 12.
                // Extra rows go upward from the cell's row: column 0 in row 2 with 2 more covers
                // rows 0 to 2, as row 3 holds the column numbers. A null text means that just the
                // span is checked.
                int col, row, extraCols, extraRows;
                const char* text;
            } header[] = {
                {0, 2, 0, 2, nullptr},       {3, 2, 0, 2, nullptr},
                {4, 0, 8, 0, "Здания"},      {10, 1, 2, 0, "Многоквартирные дома"},
                {13, 1, 2, 1, "Сооружения"}, {16, 1, 2, 1, "Объекты незавершенного\r\nстроительства"},
                {19, 0, 5, 0, "Помещения"},  {22, 1, 2, 0, "Жилые"}};
            for (const auto& cell : header) {
                QCOMPARE(grid->Header.GetCellSpan(cell.col, cell.row),
                         std::make_pair(cell.extraCols, cell.extraRows));
                if (cell.text)
                    QCOMPARE(grid->GetHeaderCell(cell.col, cell.row)->Text, QString::fromUtf8(cell.text));
            }
            // The bottom header row numbers the columns from one, so column 0 shows 01 and column
            // 24 shows 25.
            QCOMPARE(grid->GetHeaderCell(0, 3)->Text, QStringLiteral("01"));
            QCOMPARE(grid->GetHeaderCell(24, 3)->Text, QStringLiteral("25"));
            for (int col = 0; col < 25; ++col)
                QVERIFY(grid->GetColWidth(col) > 0);
            // Widths are expected in characters of the grid's font, not in fixed pixels, so the
            // check holds whatever font the machine has.
            QCOMPARE(grid->GetColWidth(1), 40 * grid->CharWidth());
            QCOMPARE(grid->GetColWidth(2), 20 * grid->CharWidth());
            QCOMPARE(grid->GetColWidth(4), 10 * grid->CharWidth());
            QVERIFY(!grid->OptionsCopy.testFlag(goEditing));
            // Row 4 is the first data row, right after the four header rows numbered 0 to 3.
            QCOMPARE(grid->GetRow(), 4);
            QCOMPARE(grid->Col(), 2);
            QCOMPARE(dm->adsDictionary->recordCount(), 2);
            // The project's three decimals of specific cost.
            QCOMPARE(dm->adsDictionary->fieldByName(QStringLiteral("Av1"))->displayText(),
                     QStringLiteral("1001,500"));
        }
    }

    // The expected values follow two conditions: loading needs the administrator, exporting needs
    // rows, and deleting needs both. The four rows cover each combination.
    void commandsFollowTheRowsAndTheLogin_data() {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<bool>("load");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("save");
        QTest::newRow("administrator, no rows") << false << false << true << false << false;
        QTest::newRow("administrator, rows") << true << false << true << true << true;
        QTest::newRow("restricted, rows: export only") << true << true << false << false << true;
        QTest::newRow("restricted, no rows") << false << true << false << false << false;
    }
    void commandsFollowTheRowsAndTheLogin() {
        QFETCH(bool, rows);
        QFETCH(bool, restricted);
        QFETCH(bool, load);
        QFETCH(bool, remove);
        QFETCH(bool, save);
        if (rows)
            Start({kIndicators[0]});
        else
            Start({});
        // Start always opens as the administrator, so the account is switched afterwards and the
        // buttons follow at the next idle update.
        SettleProgramAccount(restricted);
        frmDictionary->IdleUpdate();
        QCOMPARE(frmDictionary->tbLoadExcel->isEnabled(), load);
        QCOMPARE(frmDictionary->tbDelete->isEnabled(), remove);
        QCOMPARE(frmDictionary->tbSaveXML->isEnabled(), save);
    }

    void deleteAllAsksFirstAndWritesNothingForARestrictedUser() {
        Start({kIndicators[0], kIndicators[1]});
        // Scripts the reply to the first question; refusing must leave both the file and the
        // loaded rows alone.
        m_boxes->Answer(AppMsg::No);
        frmDictionary->tbDeleteClick(frmDictionary->tbDelete);
        QCOMPARE(StoredRows(), 2);
        QCOMPARE(dm->adsDictionary->recordCount(), 2);

        // The handlers are called directly, past the disabled buttons, so they have to turn the
        // restricted user away themselves. The list still holding one question shows that they
        // stop before asking anything.
        SettleProgramAccount(ProjectAccount::Restricted);
        frmDictionary->tbDeleteClick(frmDictionary->tbDelete);
        frmDictionary->tbLoadExcelClick();
        QCOMPARE(m_boxes->texts(), QStringList{"Вы действительно хотите удалить все показатели?"});
        QCOMPARE(StoredRows(), 2);

        SettleProgramAccount(ProjectAccount::Administrator);
        frmDictionary->tbDeleteClick(frmDictionary->tbDelete);
        // The boxes keep their texts for the whole test, so the second question makes two. No
        // reply was scripted for it, and the deletion goes ahead on the default one.
        QCOMPARE(m_boxes->texts(), QStringList(2, "Вы действительно хотите удалить все показатели?"));
        QCOMPARE(StoredRows(), 0);
        QCOMPARE(dm->adsDictionary->recordCount(), 0);
        QCOMPARE(m_window->compactions, 0);
    }

    // After a load the tab shows the new rows; a large load compacts the database instead (which
    // reloads every tab); a load never confirmed leaves the tab as it was.
    void loadFromExcelReloadsOrCompacts_data() {
        // Ten inserted rows still reload the tab, eleven compact instead. The window here merely
        // counts the compaction, so in that case the tab keeps showing the single row it was
        // opened with.
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("shownRows");
        QTest::addColumn<int>("compactions");
        QTest::newRow("10 rows: the tab reloads") << true << 10 << 10 << 0;
        QTest::newRow("11 rows: the database is compacted") << true << 11 << 1 << 1;
        QTest::newRow("mapping never confirmed") << false << 0 << 1 << 0;
    }
    void loadFromExcelReloadsOrCompacts() {
        QFETCH(bool, confirmed);
        QFETCH(int, inserted);
        QFETCH(int, shownRows);
        QFETCH(int, compactions);
        Start({kIndicators[0]});
        // A leftover from some earlier load. The tab has to reset it before importing, or an
        // import that is never confirmed would be judged by 99 rows and compact the project.
        InsertedRecordCount = 99;
        // Minus one tells a load that was never started from one that found the counter reset to
        // 0.
        int countAtLoad = -1;
        frmDictionary->LoadExcel = [&] {
            // As the import does: the table replaced by the workbook's rows.
            countAtLoad = InsertedRecordCount;
            // Leaves before touching the table or the counter, as an import abandoned at the
            // column mapping would.
            if (!confirmed) return false;
            db::Connection c(m_path);
            c.execute(QStringLiteral("DELETE FROM Dictionary"));
            for (int i = 0; i < inserted; ++i)
                c.execute(QStringLiteral("INSERT INTO Dictionary (KLADR) VALUES ('7600100000000')"));
            // The count the tab goes by when it chooses between reloading and compacting.
            InsertedRecordCount = inserted;
            return true;
        };
        frmDictionary->tbLoadExcelClick();
        QCOMPARE(countAtLoad, 0);
        QCOMPARE(m_window->compactions, compactions);
        QCOMPARE(dm->adsDictionary->recordCount(), shownRows);
    }
};

QTEST_MAIN(TestBuildingDictionary)
#include "tst_building_dictionary.moc"
