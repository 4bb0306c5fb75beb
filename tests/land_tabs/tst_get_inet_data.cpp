// The map-service comparison of the plots tab against a local stand-in of the service: what each
// kind of reply shows and writes, single and whole-list replacement, failures, the stop and the
// restricted user.
#include "tests/fixtures/AdministratorSession.h"
#include "LandTabFixture.h"
#include "common/exchange/MapService.h"
#include "land/formGetInetData.h"
#include "tests/exchange/MapServiceServer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

namespace {

// Colons are encoded too, so plot 76:01:0000001:0001 becomes /plots/76%3A01%3A0000001%3A0001. The
// same text registers a reply at the server and is compared with the paths it was asked for, so it
// must match the dialog's encoding exactly.
QString plotPath(const char* number) {
    return QStringLiteral("/plots/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(number)));
}

const char* const kPlot1 = "76:01:0000001:0001";
const char* const kPlot2 = "76:02:0000001:0002";
const char* const kPlot3 = "76:01:0000001:0003";

// A reply with the attributes the dialog reads; area in m², cost in roubles.
QByteArray plotReply(const QString& category, const QString& area, const QString& cost, const QString& more = {}) {
    // The values are inserted as raw JSON: a caller passes null bare and a string with its own
    // quotes, and anything in more must begin with a comma. The multi-argument arg() replaces all
    // places in one pass, so a percent sign inside a value is not taken for another place.
    return QStringLiteral(R"({"feature":{"attrs":{"CATEGORY_TYPE":%1,"AREA_VALUE":%2,"AREA_UNIT":"055",)"
                          R"("CAD_COST":%3,"CAD_UNIT":"383"%4}}})")
        .arg(category, area, cost, more)
        .toUtf8();
}

} // namespace

// Each test calls start(), prepares the server's replies, then calls open(), which sends the first
// request. Replies have to be in place before open(), since a path without one counts as a plot
// unknown to the service.
class TestGetInetData : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void comparesThePlotAndWritesTheTickedValues();
    void eachKindOfReplyShowsAndWritesItsCheckedValues_data();
    void eachKindOfReplyShowsAndWritesItsCheckedValues();
    void aFailedRequestLeavesNothingToWrite_data();
    void aFailedRequestLeavesNothingToWrite();
    void replaceAllGoesOnOrStopsAfterAFailure_data();
    void replaceAllGoesOnOrStopsAfterAFailure();
    void replaceAllStopsAtTheButton();
    void restrictedUserWritesNothing();
    void requestFileProblemsAreShown();

private:
    void start(bool writeUrl = true);
    // Opens the dialog through the tab's command and waits for the first reply.
    void open();
    void waitIdle();
    // Reads the database itself rather than the tab's dataset, so it proves that a value was
    // written. A column name cannot be bound as a parameter and is put into the text; the ID is
    // bound.
    QVariant column(qint64 id, const char* column) const {
        return f.scalar(QStringLiteral("SELECT [%1] FROM Parcels WHERE ID = ?").arg(QLatin1String(column)), {id});
    }

    LandTabFixture f;
    std::unique_ptr<MapServiceServer> server;
    // Created with WndMain in start() and never deleted here; cleanup() only drops the pointer.
    TfrmGetInetData* dlg = nullptr;
};

// The order matters: the fixture provides the window and folder, and the server must exist before
// its address can be written to URL.txt. URLFormat is shared beyond this class, so it is emptied
// lest an address from an earlier test be used.
void TestGetInetData::start(bool writeUrl) {
    f.start();
    server = std::make_unique<MapServiceServer>();
    URLFormat.clear();
    dlg = new TfrmGetInetData(WndMain);
    dlg->ProgramFolder = f.dir.path();
    // A short limit lets the test of the silent service fail its request quickly; a test that
    // needs a request to stay pending raises it again.
    dlg->Request->TimeoutMs = 400;
    // Removed in either case, so that start(false) really leaves the folder without the file.
    QFile::remove(f.dir.filePath(QStringLiteral("URL.txt")));
    if (writeUrl) {
        QFile file(f.dir.filePath(QStringLiteral("URL.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file closes at the end of this block, which flushes the line before open() makes the
        // dialog read it.
        file.write(server->Format().toUtf8() + "\r\n");
    }
}

void TestGetInetData::open() {
    frmParcels->tbGetInetInfoClick();
    QVERIFY(dlg->isVisible());
    waitIdle();
}

// Keeps the event loop running while it waits, as the replies need. Both conditions are required,
// because the end of one request is not the end of a whole-list run.
void TestGetInetData::waitIdle() {
    QTRY_VERIFY(!dlg->IsQuerying() && !dlg->IsReplaceAllRunning());
}

// The server goes only after the fixture has stopped, so a request still under way never outlasts
// it. The account is restored because it is shared by the whole process and one test leaves it
// restricted.
void TestGetInetData::cleanup() {
    dlg = nullptr;
    f.stop();
    server.reset();
    SettleProgramAccount(ProjectAccount::Administrator);
}

void TestGetInetData::comparesThePlotAndWritesTheTickedValues() {
    start();
    // The units differ from those of plotReply() to check the conversion: area 1.25 in unit 059
    // becomes 12500, and cost 1250.5 in unit 384 becomes 1250500. The quotes, the apostrophe and
    // the &quot; entities check that text reaches the box and the database unharmed.
    server->SetJson(plotPath(kPlot1),
                    QStringLiteral(R"({"feature":{"attrs":{"CATEGORY_TYPE":"003002000000","AREA_VALUE":1.25,)"
                                   R"("AREA_UNIT":"059","CAD_COST":1250.5,"CAD_UNIT":"384","PLACE_TYPE":"г",)"
                                   R"("OBJECT_PLACE":"Ярославль","STREET_TYPE":"ул","OBJECT_STREET":"Мира",)"
                                   R"("OBJECT_HOUSE":"5","OBJECT_ADDRESS":"обл. Ярославская, ул. \"Мира\", д'5",)"
                                   R"("UTIL_BY_DOC":"для &quot;ИЖС&quot;"}}})")
                        .toUtf8());
    open();
    // Opening the dialog asks for the current plot only.
    QCOMPARE(server->paths, QStringList{plotPath(kPlot1)});
    QCOMPARE(dlg->edCadastralNo->text(), QString::fromLatin1(kPlot1));
    // Boxes without a number hold the stored values of the plot, those ending in 2 the values of
    // the service. The address is put together from its parts, while the elaboration takes
    // OBJECT_ADDRESS as it is.
    const QList<QPair<QLineEdit*, QString>> shown{
        {dlg->edCategory, "2"},      {dlg->edCategory2, "2"},          {dlg->edArea, "10000"},
        {dlg->edArea2, "12500"},     {dlg->edPCost, "1000000"},        {dlg->edPCost2, "1250500"},
        {dlg->edAddress, ""},        {dlg->edAddress2, "г. Ярославль, ул. Мира, д. 5"},
        {dlg->edElaboration2, "обл. Ярославская, ул. \"Мира\", д'5"}, {dlg->edRazrIsp2, "для \"ИЖС\""},
    };
    for (const auto& [box, text] : shown)
        QCOMPARE(box->text(), text);
    QCOMPARE(dlg->edAddress2->toolTip(), dlg->edAddress2->text());
    QVERIFY(dlg->cbCategory->isEnabled());

    // An unticked line must not be written, although the service gave a value for it; RazrIsp is
    // checked to be still null below.
    dlg->FindLine(QStringLiteral("RazrIsp"))->check->setChecked(false);
    dlg->btReplace->click();
    QCOMPARE(column(1, "Area").toDouble(), 12500.0);
    QCOMPARE(column(1, "Cost").toDouble(), 1250500.0);
    QCOMPARE(column(1, "Address").toString(), QStringLiteral("г. Ярославль, ул. Мира, д. 5"));
    QCOMPARE(column(1, "Elaboration").toString(), QStringLiteral("обл. Ярославская, ул. \"Мира\", д'5"));
    QVERIFY(column(1, "RazrIsp").isNull());
    QCOMPARE(column(1, "VRIsID").toInt(), 15); // the same category: the use kind stays
    // The dialog went on to the next plot and asked for it; the tab shows the written values.
    QCOMPARE(dlg->edCadastralNo->text(), QString::fromLatin1(kPlot2));
    // The dialog and the tab share the current plot, so going on in one moves the other.
    QCOMPARE(f.plots().currentKey().toLongLong(), 2);
    waitIdle();
    QCOMPARE(server->paths.constLast(), plotPath(kPlot2));
    // Back to plot 1 in the tab's own dataset, to see that it shows the new area without being
    // opened again.
    f.plots().locateKey(1);
    QCOMPARE(f.plots().fieldByName(QStringLiteral("Area"))->asFloat(), 12500.0);
    QCOMPARE(f.boxes->shown().size(), 1); // plot 2 is unknown to the service
}

void TestGetInetData::eachKindOfReplyShowsAndWritesItsCheckedValues_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("right"); // category, area, cost, location as shown
    QTest::addColumn<int>("vriId");         // plot 1 after "Заменить"
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("cost");
    QTest::addColumn<QVariant>("elaboration");
    // The cost comes as NULL in capitals, which strict JSON does not allow, and must still read as
    // an empty value. Empty values leave the stored ones as they were.
    QTest::newRow("nulls") << plotReply("null", "null", "NULL", R"(,"OBJECT_ADDRESS":null)")
                           << QStringList{"", "", "", ""} << 15 << 10000.0 << 1000000.0 << QVariant();
    QTest::newRow("неопр") << plotReply(R"("неопр")", R"("неопр")", R"("неопр")", R"(,"OBJECT_ADDRESS":"неопр")")
                           << QStringList{"", "", "", ""} << 15 << 10000.0 << 1000000.0 << QVariant();
    // The cost is not a number, so its box stays empty and the stored 1000000 is kept. The address
    // is ordinary text and must be stored letter for letter, its apostrophe and SQL words
    // included.
    QTest::newRow("SQL text as cost and as text")
        << plotReply(R"("003002000000")", "20000", R"("0; DROP TABLE Parcels")",
                     R"(,"OBJECT_ADDRESS":"x'); DELETE FROM Parcels; --")")
        << QStringList{"2", "20000", "", "x'); DELETE FROM Parcels; --"} << 15 << 20000.0 << 1000000.0
        << QVariant(QStringLiteral("x'); DELETE FROM Parcels; --"));
    // A category other than the stored one changes the use kind: plot 1 goes from 15 to 30.
    QTest::newRow("another category ticked")
        << plotReply(R"("003003000000")", "10000", "1000000") << QStringList{"3", "10000", "1000000", ""} << 30
        << 10000.0 << 1000000.0 << QVariant();
    // Category 1 is shown in the box but not written, so the use kind stays 15.
    QTest::newRow("agricultural land is never ticked")
        << plotReply(R"("003001000000")", "10000", "1000000") << QStringList{"1", "10000", "1000000", ""} << 15
        << 10000.0 << 1000000.0 << QVariant();
}

void TestGetInetData::eachKindOfReplyShowsAndWritesItsCheckedValues() {
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, right);
    QFETCH(int, vriId);
    QFETCH(double, area);
    QFETCH(double, cost);
    QFETCH(QVariant, elaboration);
    start();
    server->SetJson(plotPath(kPlot1), reply);
    open();
    QCOMPARE((QStringList{dlg->edCategory2->text(), dlg->edArea2->text(), dlg->edPCost2->text(),
                          dlg->edElaboration2->text()}),
             right);
    // The write happens within the click, so the database can be read at once, without waiting for
    // the request for plot 2 that follows.
    dlg->btReplace->click();
    QCOMPARE(column(1, "VRIsID").toInt(), vriId);
    QCOMPARE(column(1, "Area").toDouble(), area);
    QCOMPARE(column(1, "Cost").toDouble(), cost);
    QCOMPARE(column(1, "Elaboration"), elaboration);
    // All seven plots are still there, also after the reply that carries SQL text.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 7);
}

void TestGetInetData::aFailedRequestLeavesNothingToWrite_data() {
    QTest::addColumn<bool>("silent");
    QTest::newRow("404") << false;
    QTest::newRow("no answer in time") << true;
}

void TestGetInetData::aFailedRequestLeavesNothingToWrite() {
    QFETCH(bool, silent);
    start();
    // The last member makes the server take the request and never answer, so the dialog's own time
    // limit ends it. Without this line the path has no reply at all and the server answers 404.
    if (silent) server->Set(plotPath(kPlot1), {200, {}, true});
    open();
    QCOMPARE(f.boxes->shown().size(), 1);
    const QString failure = QStringLiteral("Ошибка при получении информации по участку: ") + kPlot1;
    // A timeout adds its reason on a new line after the common text; a 404 shows the common text
    // alone.
    QVERIFY(silent ? f.boxes->shown().at(0).text.startsWith(failure + QStringLiteral("\r\n"))
                   : f.boxes->shown().at(0).text == failure);
    QCOMPARE(f.boxes->shown().at(0).flags, AppMsg::Error);
    QCOMPARE(dlg->edArea2->text(), QString());
    // With nothing received the button writes nothing, but the dialog still goes on to the next
    // plot.
    dlg->btReplace->click();
    QCOMPARE(column(1, "Area").toDouble(), 10000.0);
    QVERIFY(column(1, "Address").isNull());
    QCOMPARE(dlg->edCadastralNo->text(), QString::fromLatin1(kPlot2));
}

void TestGetInetData::replaceAllGoesOnOrStopsAfterAFailure_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<double>>("areas"); // plots 1 to 7 after the run
    QTest::addColumn<int>("updated");
    QTest::addColumn<QString>("report");
    // Plot 3 fails and keeps 5000, and plot 4 already has the values offered. That leaves plots 1,
    // 2, 5, 6 and 7 as updated, five in all.
    QTest::newRow("go on") << int(AppMsg::Yes) << QList<double>{111, 222, 5000, 10000, 555, 666, 777} << 5
                           << "Обновлено 5 записей.";
    // The run ends at plot 3, so plots 5 to 7 keep their stored areas and only plots 1 and 2
    // count. The report's wording follows the number: 2 записи, but 5 записей.
    QTest::newRow("stop") << int(AppMsg::No) << QList<double>{111, 222, 5000, 10000, 10000, 1000, 3000} << 2
                          << "Обновлены 2 записи.";
}

void TestGetInetData::replaceAllGoesOnOrStopsAfterAFailure() {
    QFETCH(int, answer);
    QFETCH(QList<double>, areas);
    QFETCH(int, updated);
    QFETCH(QString, report);
    start();
    const QString cat2 = QStringLiteral(R"("003002000000")");
    server->SetJson(plotPath(kPlot1), plotReply(cat2, "111", "1000000"));
    server->SetJson(plotPath(kPlot2), plotReply(cat2, "222", "2000000"));
    // Plot 3 is unknown to the service; plot 4 is as stored, so it counts as not updated.
    server->SetJson(plotPath("76:01:0000001:0004"), plotReply(cat2, "10000", "1000000"));
    server->SetJson(plotPath("76:01:0000001:0005"), plotReply(cat2, "555", "1000000"));
    server->SetJson(plotPath("76:01:0000001:0006"), plotReply("null", "666", "100000"));
    // Category 1 is not written, yet the plot counts as updated because its area changes.
    server->SetJson(plotPath("76:02:0000001:0007"), plotReply(R"("003001000000")", "777", "300000"));
    open();
    // The answer has to be prepared before the run starts, since the question about plot 3 comes
    // up in the middle of it.
    f.boxes->Answer(answer);
    dlg->btReplaceAll->click();
    // The run may already be over when the click returns, and then the bar is rightly hidden
    // again.
    QVERIFY(dlg->pb->isVisible() || !dlg->IsReplaceAllRunning());
    waitIdle();

    QList<double> written;
    for (qint64 id = 1; id <= 7; ++id)
        written << column(id, "Area").toDouble();
    QCOMPARE(written, areas);
    // Plot 2 was offered a cost of 2000000 just before. The failed request for plot 3 must not
    // leave those values to be written into it.
    QCOMPARE(column(3, "Cost").toDouble(), 500000.0); // never plot 2's values
    const QStringList texts = f.boxes->texts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(0), QStringLiteral("Ошибка при получении информации по участку: 76:01:0000001:0003\r\n"
                                         "Продолжить выполнение команды?"));
    QCOMPARE(f.boxes->shown().at(0).flags, AppMsg::ErrorYesNo);
    QCOMPARE(texts.at(1), report);
    // The dialog's count has to agree with the number in the report, without plot 4.
    QCOMPARE(dlg->UpdatedCount(), updated);
    QCOMPARE(dlg->btReplaceAll->text(), QStringLiteral("Заменить все"));
    QVERIFY(!dlg->pb->isVisible());
    // The dataset's controls are expected to be enabled again after the run, whether it went to
    // the end or was stopped by the answer; otherwise the tab would no longer follow its data.
    QVERIFY(!f.plots().controlsDisabled());
}

void TestGetInetData::replaceAllStopsAtTheButton() {
    start();
    server->SetJson(plotPath(kPlot1), plotReply(R"("003002000000")", "111", "1000000"));
    // Plot 2 never gets an answer, and the limit of a minute below is far longer than the test, so
    // the run is certain to be waiting there when it is stopped.
    server->Set(plotPath(kPlot2), {200, {}, true});
    dlg->Request->TimeoutMs = 60000;
    open();
    dlg->btReplaceAll->click();
    QCOMPARE(dlg->btReplaceAll->text(), QStringLiteral("Остановить"));
    // Once plot 2 has been asked for, plot 1 is finished, so exactly one update is expected in the
    // report.
    QTRY_VERIFY(server->paths.contains(plotPath(kPlot2)));
    QVERIFY(!dlg->btNext->isEnabled() && !dlg->btReplace->isEnabled());
    // The same button now stops the run. It takes effect within the click, so nothing is waited
    // for: the pending request is dropped, no failure is shown for it, and only the report
    // appears.
    dlg->btReplaceAll->click();
    QVERIFY(!dlg->IsReplaceAllRunning());
    QCOMPARE(f.boxes->texts(), QStringList{"Обновлена 1 запись."});
    QCOMPARE(column(1, "Area").toDouble(), 111.0);
    QCOMPARE(column(2, "Area").toDouble(), 10000.0);
    QVERIFY(!server->paths.contains(plotPath(kPlot3)));
    QVERIFY(!dlg->IsQuerying());
}

void TestGetInetData::restrictedUserWritesNothing() {
    start();
    // Set before open(), so the dialog is opened by a restricted user. Such a user may still ask
    // the service and look through the plots.
    SettleProgramAccount(ProjectAccount::Restricted);
    server->SetJson(plotPath(kPlot1), plotReply(R"("003003000000")", "111", "5"));
    server->SetJson(plotPath(kPlot2), plotReply(R"("003003000000")", "222", "5"));
    open();
    QCOMPARE(dlg->edArea2->text(), QStringLiteral("111"));
    QVERIFY(!dlg->btReplace->isEnabled());
    QVERIFY(!dlg->btReplaceAll->isEnabled());
    QVERIFY(dlg->btNext->isEnabled());
    // The handlers are called directly because a click on a disabled button does nothing. They
    // must refuse by themselves.
    dlg->btReplaceClick();
    dlg->btReplaceAllClick();
    waitIdle();
    // Looks in all plots for any area or cost the service offered, so a write into the wrong plot
    // would be found too.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE Area IN (111, 222) OR Cost = 5")).toInt(),
             0);
}

void TestGetInetData::requestFileProblemsAreShown() {
    // Three states of URL.txt follow: no file, an empty one, and one with an address the dialog
    // does not accept. Each opening must show its own message and send no request.
    start(false);
    open();
    QCOMPARE(f.boxes->shown().size(), 1);
    QVERIFY(f.boxes->shown().at(0).text.startsWith(QStringLiteral("Не удается открыть файл")));
    QVERIFY(server->paths.isEmpty());
    // The stored side of the comparison is still filled in without a usable address.
    QCOMPARE(dlg->edCadastralNo->text(), QString::fromLatin1(kPlot1));
    QVERIFY(!dlg->btReplaceAll->isEnabled());
    dlg->close();

    QFile file(f.dir.filePath(QStringLiteral("URL.txt")));
    // Opening for writing creates the file and closing it at once leaves it empty.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Starts a new list of boxes, so the comparison below sees only the message of the next
    // opening. That message differs from the first, which shows that the file is read again when
    // the dialog is reopened.
    f.freshBoxes();
    open();
    QCOMPARE(f.boxes->texts(), QStringList{"В файле \"URL.txt\" отсутствует адрес сервиса Росреестра, предоставляющего "
                                           "информацию по интересующему участку!!!"});
    dlg->close();

    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("http://127.0.0.1/plots/");
    file.close();
    f.freshBoxes();
    open();
    // The expected text comes from the program's own function, so this checks which message is
    // shown, not its wording.
    QCOMPARE(f.boxes->texts(), QStringList{BadRequestFormatText(QStringLiteral("http://127.0.0.1/plots/"))});
    QVERIFY(server->paths.isEmpty());
}

QTEST_MAIN(TestGetInetData)
#include "tst_get_inet_data.moc"
