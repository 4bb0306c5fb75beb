// The chart window over small tables of the three kinds it knows: which series each indicator
// shows, the points and names it loads, its pages, hints and marks.
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/dialogs/formGraph.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QChartView>

namespace {

// A table of n rows under the component name of a tab's dataset. Row k (1-based) has the levy
// 100k, planned levy 200k, change 100k, ratio 2, area 10k, specific costs k (min), 2k (min
// planned), 3k, 4k (average), 5k, 6k (max) and the shares k and 2k; its name is "МО k".
class GraphTable {
public:
    GraphTable(const QString& component, int rows, const QString& areaColumn = QStringLiteral("MOsArea")) {
        m_conn.open(m_dir.filePath(QStringLiteral("graph.db")), db::OpenMode::Create);
        m_conn.exec(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY, Name TEXT)"));
        for (int k = 1; k <= rows; ++k)
            m_conn.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {k, QStringLiteral("МО %1").arg(k)});
        dataSet.setObjectName(component);
        dataSet.setConnection(&m_conn);
        dataSet.setCommandText(
            QStringLiteral("SELECT ID, Name, 100. * ID AS Sbor, 200. * ID AS NewSbor, 100. * ID AS ChangeRub,"
                           " 2. AS ChangeRaz, 10. * ID AS %1, 1. * ID AS MinSCCost, 2. * ID AS MinNewSCCost,"
                           " 3. * ID AS AVSCCost, 4. * ID AS AVNewSCCost, 5. * ID AS MaxSCCost,"
                           " 6. * ID AS MaxNewSCCost, 1. * ID AS Dolya, 2. * ID AS NewDolya FROM T ORDER BY ID")
                .arg(areaColumn));
        dataSet.open();
    }
    void rename(int id, const QString& name) {
        m_conn.execute(QStringLiteral("UPDATE T SET Name = ? WHERE ID = ?"), {name, id});
        dataSet.close();
        dataSet.open();
    }

    db::TDataSet dataSet;

private:
    QTemporaryDir m_dir;
    db::Connection m_conn;
};

// The active series as a list of indices.
QList<int> activeSeries(const TfrmGraph& graph) {
    QList<int> list;
    for (int i = 0; i < TfrmGraph::kSeriesCount; ++i)
        if (graph.IsSeriesActive(i)) list << i;
    return list;
}

void open(TfrmGraph& graph, db::TDataSet& ds) {
    graph.DataSet = &ds;
    graph.FormShow();
}

void choose(TfrmGraph& graph, int line) {
    graph.cbParam->setCurrentIndex(line);
    graph.cbParamSelect();
}

} // namespace

class tst_graph : public QObject {
    Q_OBJECT
private slots:
    void indicatorShowsItsSeries_data();
    void indicatorShowsItsSeries();
    void loadsEveryRowAsAPoint();
    void pagesThroughThePoints();
    void hintNamesTheBarUnderTheMouse();
    void marksFollowTheCheckBox();
    void statePersistsBetweenOpenings();
};

void tst_graph::indicatorShowsItsSeries_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("series");
    QTest::addColumn<QString>("leftTitle");
    QTest::addColumn<bool>("pages"); // the paging panel shown
    QTest::addColumn<bool>("legend");

    const QString mos = QStringLiteral("adsMOs");
    const QString rates = QStringLiteral("adsRates");
    QTest::newRow("МО: сбор") << mos << 0 << "Сбор" << QList<int>{0, 1} << "руб." << true << true;
    QTest::newRow("МО: изменение руб.") << mos << 1 << "Изменение потенциала, руб." << QList<int>{2} << "руб."
                                        << true << true;
    QTest::newRow("МО: изменение раз") << mos << 2 << "Изменение потенциала, раз" << QList<int>{3} << "раз" << true
                                       << true;
    QTest::newRow("МО: площадь") << mos << 3 << "Площадь" << QList<int>{4} << "м2" << true << true;
    QTest::newRow("МО: минимальный") << mos << 4 << "Минимальный УПКС" << QList<int>{5, 6} << "руб./м2" << true
                                     << true;
    QTest::newRow("МО: средний") << mos << 5 << "Средний УПКС" << QList<int>{7, 8} << "руб./м2" << true << true;
    QTest::newRow("МО: максимальный") << mos << 6 << "Максимальный УПКС" << QList<int>{9, 10} << "руб./м2" << true
                                      << true;
    QTest::newRow("МО: все") << mos << 7 << "Все УПКС" << QList<int>{5, 6, 7, 8, 9, 10} << "руб./м2" << true << true;
    QTest::newRow("ставки: сбор") << rates << 0 << "Сбор" << QList<int>{0, 1} << "руб." << true << true;
    QTest::newRow("ставки: доля действующая") << rates << 1 << "Доля действующая" << QList<int>{11} << "" << false
                                              << false;
    QTest::newRow("ставки: доля планируемая") << rates << 2 << "Доля планируемая" << QList<int>{12} << "" << false
                                              << false;
    QTest::newRow("ставки: изменение руб.") << rates << 3 << "Изменение потенциала, руб." << QList<int>{2} << "руб."
                                            << true << true;
    QTest::newRow("ставки: площадь") << rates << 5 << "Площадь" << QList<int>{4} << "м2" << true << true;
    QTest::newRow("ставки: все") << rates << 9 << "Все УПКС" << QList<int>{5, 6, 7, 8, 9, 10} << "руб./м2" << true
                                 << true;
}

void tst_graph::indicatorShowsItsSeries() {
    QFETCH(QString, component);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QList<int>, series);
    QFETCH(QString, leftTitle);
    QFETCH(bool, pages);
    QFETCH(bool, legend);

    TfrmGraph graph;
    // A pie chosen before hides the panel and the legend: a bar line must bring both back.
    GraphTable rates(QStringLiteral("adsRates"), 3, QStringLiteral("VRIsArea"));
    open(graph, rates.dataSet);
    choose(graph, 1);
    QVERIFY(graph.Panel2->isHidden());

    GraphTable table(component, 3, component == QLatin1String("adsRates") ? QStringLiteral("VRIsArea")
                                                                          : QStringLiteral("MOsArea"));
    open(graph, table.dataSet);
    QCOMPARE(graph.cbParam->count(), component == QLatin1String("adsRates") ? 10 : 8);
    QCOMPARE(graph.cbParam->currentIndex(), -1); // opening chooses nothing
    QCOMPARE(graph.cbParam->itemText(line), text);
    choose(graph, line);
    QCOMPARE(activeSeries(graph), series);
    QCOMPARE(graph.LeftAxisTitle(), leftTitle);
    if (component == QLatin1String("adsRates")) {
        QCOMPARE(!graph.Panel2->isHidden(), pages);
        QCOMPARE(graph.LegendVisible(), legend);
    } else {
        // The municipalities open on the levy pair with its legend after a share of the rates;
        // their indicators show the paging panel and leave the legend as it is.
        QVERIFY(!graph.Panel2->isHidden());
        QVERIFY(graph.LegendVisible());
    }
}

void tst_graph::loadsEveryRowAsAPoint() {
    TfrmGraph graph;
    GraphTable posels(QStringLiteral("adsPosels"), 3, QStringLiteral("PoselsArea"));
    posels.dataSet.setRecNo(2);
    open(graph, posels.dataSet);
    QCOMPARE(graph.windowTitle(), QStringLiteral("Показатели по населенным пунктам"));
    QCOMPARE(graph.BottomAxisTitle(), QStringLiteral("Населенные пункты (№ п/п)"));
    QCOMPARE(graph.PointNames, (QStringList{"МО 1", "МО 2", "МО 3"}));
    QCOMPARE(graph.PointLabel(0), QStringLiteral("1"));
    QCOMPARE(graph.PointLabel(2), QStringLiteral("3"));
    QCOMPARE(posels.dataSet.recNo(), 2); // the tab's row stays where it was
    // Row 2 in each bar series, in chart order.
    const double expected[] = {200, 400, 200, 2, 20, 2, 4, 6, 8, 10, 12};
    for (int s = 0; s < TfrmGraph::kBarSeriesCount; ++s) {
        QCOMPARE(graph.PointCount(s), 3);
        QCOMPARE(graph.PointValue(s, 1), expected[s]);
    }
    QCOMPARE(graph.PointCount(11), 0); // the shares belong to the rates
    QCOMPARE(graph.SeriesTitle(0), QStringLiteral("Действующий"));
    QCOMPARE(graph.SeriesTitle(1), QStringLiteral("Планируемый"));
    QCOMPARE(graph.SeriesTitle(2), QString());
    QCOMPARE(graph.SeriesTitle(10), QStringLiteral("Планируемый"));

    GraphTable rates(QStringLiteral("adsRates"), 2, QStringLiteral("VRIsArea"));
    open(graph, rates.dataSet);
    QCOMPARE(graph.windowTitle(), QStringLiteral("Показатели по видам использования"));
    QCOMPARE(graph.BottomAxisTitle(), QStringLiteral("Виды использования (№ п/п)"));
    QCOMPARE(graph.PointCount(4), 2);
    QCOMPARE(graph.PointValue(4, 1), 20.0); // the rates' area column
    QCOMPARE(graph.PointCount(11), 2);
    QCOMPARE(graph.PointValue(11, 1), 2.0);
    QCOMPARE(graph.PointValue(12, 1), 4.0);

    // A dataset of another name keeps the titles and reads no area.
    GraphTable other(QStringLiteral("adsOther"), 1);
    open(graph, other.dataSet);
    QCOMPARE(graph.windowTitle(), QStringLiteral("Показатели по видам использования"));
    QCOMPARE(graph.PointValue(4, 0), 0.0);

    // No rows: empty series and no names.
    GraphTable empty(QStringLiteral("adsMOs"), 0);
    open(graph, empty.dataSet);
    QCOMPARE(graph.PointCount(0), 0);
    QVERIFY(graph.PointNames.isEmpty());
    QCOMPARE(graph.ShownPoints(), (std::pair<int, int>(0, 0)));
}

void tst_graph::pagesThroughThePoints() {
    TfrmGraph graph;
    GraphTable mos(QStringLiteral("adsMOs"), 25);
    open(graph, mos.dataSet);
    using Range = std::pair<int, int>;
    QCOMPARE(graph.PageCount(), 3);
    QCOMPARE(graph.ShownPoints(), Range(1, 10));
    graph.btNext->click();
    QCOMPARE(graph.ShownPoints(), Range(11, 20));
    graph.btNext->click();
    QCOMPARE(graph.ShownPoints(), Range(21, 25));
    graph.btNext->click(); // no page beyond the last
    QCOMPARE(graph.ShownPoints(), Range(21, 25));
    graph.btPrew->click();
    QCOMPARE(graph.ShownPoints(), Range(11, 20));

    graph.rbOnePage->click();
    QCOMPARE(graph.MaxPointsPerPage(), 0);
    QCOMPARE(graph.ShownPoints(), Range(1, 25));
    // The page size waits while one page is shown.
    graph.edPageSize->stepUp();
    QCOMPARE(graph.ShownPoints(), Range(1, 25));
    graph.rbSteps->click();
    QCOMPARE(graph.MaxPointsPerPage(), 20);
    QCOMPARE(graph.PageCount(), 2);
    graph.btNext->click();
    QCOMPARE(graph.ShownPoints(), Range(21, 25));
    graph.edPageSize->stepUp();
    QCOMPARE(graph.MaxPointsPerPage(), 30);
    QCOMPARE(graph.ShownPoints(), Range(1, 25)); // one page left
    QCOMPARE(graph.edPageSize->minimum(), 10);
    QCOMPARE(graph.edPageSize->maximum(), 1000);
}

void tst_graph::hintNamesTheBarUnderTheMouse() {
    TfrmGraph graph;
    GraphTable mos(QStringLiteral("adsMOs"), 3);
    const QString longName(150, QChar(u'я'));
    mos.rename(3, longName);
    open(graph, mos.dataSet);
    graph.ChartMouseMove(true, 1);
    QCOMPARE(graph.ChartView->toolTip(), QStringLiteral("МО 2"));
    graph.ChartMouseMove(true, 2);
    QCOMPARE(graph.ChartView->toolTip(), longName.left(100));
    graph.ChartMouseMove(true, 3); // beyond the last bar
    QCOMPARE(graph.ChartView->toolTip(), QString());
    graph.ChartMouseMove(true, 0);
    graph.ChartMouseMove(false, 0); // the mouse left the bar
    QCOMPARE(graph.ChartView->toolTip(), QString());

    // Over a pie there is no hint.
    GraphTable rates(QStringLiteral("adsRates"), 3, QStringLiteral("VRIsArea"));
    open(graph, rates.dataSet);
    choose(graph, 2);
    graph.ChartMouseMove(true, 1);
    QCOMPARE(graph.ChartView->toolTip(), QString());
}

void tst_graph::marksFollowTheCheckBox() {
    TfrmGraph graph;
    GraphTable rates(QStringLiteral("adsRates"), 3, QStringLiteral("VRIsArea"));
    open(graph, rates.dataSet);
    for (int s : {0, 5, 11, 12})
        QVERIFY(graph.MarksVisible(s));
    graph.cbMark->click();
    for (int s : {0, 5, 11, 12})
        QVERIFY2(!graph.MarksVisible(s), qPrintable(QString::number(s)));
    // A reload keeps them hidden.
    open(graph, rates.dataSet);
    QVERIFY(!graph.MarksVisible(11));
    graph.cbMark->click();
    QVERIFY(graph.MarksVisible(0));
    QVERIFY(graph.MarksVisible(12));
}

void tst_graph::statePersistsBetweenOpenings() {
    TfrmGraph graph;
    QCOMPARE(activeSeries(graph), (QList<int>{0, 1})); // the levy pair at first
    GraphTable mos(QStringLiteral("adsMOs"), 25);
    graph.DataSet = &mos.dataSet;
    graph.show(); // the opening runs on show
    QCOMPARE(graph.PointNames.size(), 25);
    choose(graph, 3);
    graph.btNext->click();
    graph.hide();

    graph.show();
    QCOMPARE(activeSeries(graph), (QList<int>{4}));
    QCOMPARE(graph.Page(), 2);
    graph.hide();

    // A share chosen for the rates has nothing to show for the municipalities: they open on the
    // levy pair.
    GraphTable rates(QStringLiteral("adsRates"), 3, QStringLiteral("VRIsArea"));
    open(graph, rates.dataSet);
    choose(graph, 1);
    open(graph, mos.dataSet);
    QCOMPARE(activeSeries(graph), (QList<int>{0, 1}));
}

QTEST_MAIN(tst_graph)
#include "tst_graph.moc"
