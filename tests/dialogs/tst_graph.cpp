// The chart window over small tables of the three kinds it knows: which series each indicator
// shows, the points and names it loads, its pages, hints and marks.
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/dialogs/ChartLook.h"
#include "common/dialogs/PieLayout.h"
#include "common/dialogs/formGraph.h"

#include "bench/PieShares.h"
#include "tests/fixtures/PieMarkFaults.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QPieSeries>
#include <QPieSlice>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QValueAxis>

#include <QChartView>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A table of n rows under the component name of a tab's dataset. Row k (1-based) has the levy
// 100k, planned levy 200k, change 100k, ratio 2, area 10k, specific costs k (min), 2k (min
// planned), 3k, 4k (average), 5k, 6k (max) and the shares k and 2k (or the current share the
// expression over ID gives); its name is "МО k".
class GraphTable {
public:
    GraphTable(const QString& component, int rows, const QString& areaColumn = QStringLiteral("MOsArea"),
               const QString& share = QStringLiteral("1. * ID")) {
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
                           " 6. * ID AS MaxNewSCCost, %2 AS Dolya, 2. * ID AS NewDolya FROM T ORDER BY ID")
                .arg(areaColumn, share));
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

// The chart window at its usual size over `rows` rates whose current shares the expression over ID
// gives, written with two decimals as the rates tab shows them.
struct SharePieWindow {
    TfrmGraph graph;
    GraphTable rates;

    SharePieWindow(int rows, const QString& shares)
        : rates(QStringLiteral("adsRates"), rows, QStringLiteral("VRIsArea"), shares) {
        rates.dataSet.fieldByName(QStringLiteral("Dolya"))->setDisplayFormat(QStringLiteral("0.00;-0.00;#"));
        graph.DataSet = &rates.dataSet;
        graph.resize(1000, 600);
    }
    // Shows the window on the current shares' pie ("Доля действующая"): its series, none where the
    // window was not shown.
    QPieSeries* ShowSharePie() {
        graph.show();
        if (!QTest::qWaitForWindowExposed(&graph)) return nullptr;
        choose(graph, 1);
        return qobject_cast<QPieSeries*>(graph.Chart->series().last());
    }
};

} // namespace

class tst_graph : public QObject {
    Q_OBJECT
private slots:
    void indicatorShowsItsSeries_data();
    void indicatorShowsItsSeries();
    void loadsEveryRowAsAPoint();
    void legendNamesEachCostPair();
    void pagesThroughThePoints();
    void hintNamesTheBarUnderTheMouse();
    void marksFollowTheCheckBox();
    void statePersistsBetweenOpenings();
    void marksStandOnTheirBarsOnEveryPage();
    void pieMarksStayApart_data();
    void pieMarksStayApart();
    void pieMarksOfRandomShares_data();
    void pieMarksOfRandomShares();
    void pieLayoutOfSeededPiesKeepsItsMarks_data();
    void pieLayoutOfSeededPiesKeepsItsMarks();
    void pieLayoutOfTheBenchmarksPiesKeepsItsMarks_data();
    void pieLayoutOfTheBenchmarksPiesKeepsItsMarks();
    void valueAxisStepsOnNiceNumbers_data();
    void valueAxisStepsOnNiceNumbers();
    void categoryLabelsShowWholeCodes_data();
    void categoryLabelsShowWholeCodes();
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
    // The list names what the chart shows: the levy pair for the municipalities, the share
    // chosen before for the rates.
    QCOMPARE(graph.cbParam->currentText(), component == QLatin1String("adsRates") ? QStringLiteral("Доля действующая")
                                                                                   : QStringLiteral("Сбор"));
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
    QCOMPARE(graph.SeriesTitle(10), QStringLiteral("Макс. планируемый"));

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

void tst_graph::legendNamesEachCostPair() {
    TfrmGraph graph;
    GraphTable mos(QStringLiteral("adsMOs"), 3);
    open(graph, mos.dataSet);
    const auto legend = [&] {
        QStringList labels;
        for (const QLegendMarker* marker : graph.Chart->legend()->markers())
            if (!marker->label().isEmpty()) labels << marker->label();
        return labels;
    };
    QCOMPARE(legend(), (QStringList{"Действующий", "Планируемый"})); // the levy pair
    choose(graph, 7);                                                // "Все УПКС"
    QCOMPARE(legend(), (QStringList{"Мин. действующий", "Мин. планируемый", "Сред. действующий",
                                    "Сред. планируемый", "Макс. действующий", "Макс. планируемый"}));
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
    // The first opening names the levy in the list and its unit on the axis.
    QCOMPARE(graph.cbParam->currentText(), QStringLiteral("Сбор"));
    QCOMPARE(graph.LeftAxisTitle(), QStringLiteral("руб."));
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

namespace {

// The bars the chart has drawn, each with the colour of its bar set, in the chart's coordinates.
struct DrawnBar {
    QRectF rect;
    QColor colour;
};
std::vector<DrawnBar> drawnBars(QChart* chart) {
    std::vector<DrawnBar> bars;
    const QRectF plot = chart->plotArea();
    for (QGraphicsItem* item : chart->scene()->items()) {
        if (item->type() != QGraphicsRectItem::Type || !item->isVisible()) continue;
        const auto* rect = static_cast<QGraphicsRectItem*>(item);
        const QRectF r = chart->mapFromScene(rect->sceneBoundingRect()).boundingRect();
        // The plot area's own background and the legend's squares are no bars.
        if (r.width() >= plot.width() / 2 || !plot.adjusted(-2, -2, 2, 2).contains(r)) continue;
        bars.push_back({r, rect->brush().color()});
    }
    return bars;
}

} // namespace

// On every page each value mark stands over the bar whose value it writes, in the text the grid
// shows for its cell (the field's display text), inside the plot area and clear of the other marks.
void tst_graph::marksStandOnTheirBarsOnEveryPage() {
    TfrmGraph graph;
    GraphTable mos(QStringLiteral("adsMOs"), 25);
    mos.dataSet.fieldByName(QStringLiteral("Sbor"))->setDisplayFormat(QStringLiteral("0.0;-0.0;#"));
    graph.DataSet = &mos.dataSet;
    graph.resize(1000, 600);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    QChart* chart = graph.Chart;
    auto* series = qobject_cast<QBarSeries*>(chart->series().first());
    QVERIFY(series);
    const QColor planned = series->barSets().at(1)->color();

    for (int page = 1; page <= 3; ++page) {
        QTRY_VERIFY(!graph.Marks().Shown().empty());
        const auto [first, last] = graph.ShownPoints();
        QCOMPARE(first, page * 10 - 9);
        const std::vector<DrawnBar> bars = drawnBars(chart);
        QCOMPARE(int(bars.size()), 2 * (last - first + 1));
        const QRectF plot = chart->plotArea();
        std::vector<QRectF> boxes;
        for (const BarMarks::Mark& mark : graph.Marks().Shown()) {
            // The bar under the mark's middle, and the point and value it was drawn for.
            const auto bar = std::find_if(bars.begin(), bars.end(), [&](const DrawnBar& b) {
                return b.rect.left() <= mark.box.center().x() && mark.box.center().x() <= b.rect.right();
            });
            QVERIFY2(bar != bars.end(), qPrintable(mark.text));
            const int slot = int(std::lround(chart->mapToValue(bar->rect.center(), series).x()));
            const int point = first + slot;
            const bool isPlanned = bar->colour == planned;
            const double drawn = chart->mapToValue(bar->rect.topLeft(), series).y();
            const double value = isPlanned ? 200.0 * point : 100.0 * point;
            // Within two pixels: the drawn rectangle takes in half its outline.
            const double perPixel = (chart->mapToValue(plot.topLeft(), series).y() -
                                     chart->mapToValue(plot.bottomLeft(), series).y()) /
                                    plot.height();
            QVERIFY2(std::abs(drawn - value) < 2 * perPixel,
                     qPrintable(QStringLiteral("%1 over a bar of %2 at %3").arg(mark.text).arg(drawn).arg(point)));
            const QString field = isPlanned ? QStringLiteral("NewSbor") : QStringLiteral("Sbor");
            QCOMPARE(mark.text, mos.dataSet.displayTextAt(point - 1, mos.dataSet.fieldByName(field)->index()));
            QVERIFY2(plot.contains(mark.box), qPrintable(mark.text));
            for (const QRectF& other : boxes)
                QVERIFY2(!other.intersects(mark.box), qPrintable(mark.text));
            boxes.push_back(mark.box);
        }
        QCOMPARE(int(boxes.size()), 2 * (last - first + 1)); // room for every mark
        // The running numbers under the bars are those of the page's points.
        const auto labels = graph.BottomLabels();
        QCOMPARE(labels.front(), (std::pair<int, QString>(0, QString::number(first))));
        graph.btNext->click();
    }
    // The marks of page 2 written out, as the grid writes the levy: one decimal after a comma.
    graph.btPrew->click();
    QStringList current;
    for (const BarMarks::Mark& mark : graph.Marks().Shown())
        if (mark.set == 0) current << mark.text;
    QCOMPARE(current.first(), QStringLiteral("1100,0"));
    QCOMPARE(current.last(), QStringLiteral("2000,0"));

    graph.cbMark->click();
    QVERIFY(graph.Marks().Shown().empty());
}

// Shares of the shapes towns give, in a window of the usual size: every mark stands whole inside
// the plot, clear of the pie and of the other marks, joined to its own slice by an arm of its own
// that crosses no other and keeps apart from the others past the rim, as the chart draws them.
// Every share keeps its mark while the columns beside the pie have room for it, tiny ones side by
// side too; when they have not, only the smallest shares go without.
void tst_graph::pieMarksStayApart_data() {
    QTest::addColumn<QString>("shares"); // the current share of each row, by its ID
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("every"); // whether every slice's mark is shown
    QTest::newRow("tiny shares side by side")
        << QStringLiteral("CASE ID WHEN 1 THEN 45.5 WHEN 2 THEN 1.87 WHEN 3 THEN 0.05 WHEN 4 THEN 0.02"
                          " WHEN 5 THEN 0.03 WHEN 6 THEN 0.04 WHEN 7 THEN 30.25 WHEN 8 THEN 0.01"
                          " WHEN 9 THEN 0.06 WHEN 10 THEN 0.08 WHEN 11 THEN 0.07 ELSE 21.92 END")
        << 12 << true;
    QTest::newRow("a small share beside large ones")
        << QStringLiteral("CASE ID WHEN 1 THEN 25.51 WHEN 2 THEN 33.49 WHEN 3 THEN 36.68 WHEN 4 THEN 1.13"
                          " ELSE 3.19 END")
        << 5 << true;
    // Tiny slices whose arms leave the rim at one place, two and three of them: each arm fans out
    // from the others.
    QTest::newRow("two tiny shares at the top")
        << QStringLiteral(
               "CASE ID WHEN 1 THEN 0.83 WHEN 2 THEN 0.09 WHEN 3 THEN 1.18 WHEN 4 THEN 36.91 ELSE 35.53 END")
        << 5 << true;
    QTest::newRow("tiny shares on both sides of the top")
        << QStringLiteral("CASE ID WHEN 1 THEN 0.70 WHEN 2 THEN 0.05 WHEN 3 THEN 0.03 WHEN 4 THEN 0.08"
                          " WHEN 5 THEN 36.31 WHEN 6 THEN 27.59 ELSE 0.06 END")
        << 7 << true;
    // More marks than the two columns hold, small shares between large ones.
    QTest::newRow("more shares than room")
        << QStringLiteral("CASE ID % 2 WHEN 0 THEN 0.01 * ID ELSE 5 + 0.01 * ID END") << 60 << false;
}

void tst_graph::pieMarksStayApart() {
    QFETCH(QString, shares);
    QFETCH(int, rows);
    QFETCH(bool, every);
    SharePieWindow window(rows, shares);
    const QPieSeries* pie = window.ShowSharePie();
    QVERIFY(pie);
    TfrmGraph& graph = window.graph;
    QChart* chart = graph.Chart;
    const PieMarks& marks = graph.ShareMarks(0);
    QTRY_VERIFY(!marks.Shown().empty());

    const QStringList faults = PieMarkFaults(chart, pie, marks);
    QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
    QSet<int> shown;
    for (const PieMarks::Mark& mark : marks.Shown())
        shown << mark.slice;
    // The marks of each side of the pie: those left out, the smallest shares of that side.
    QStringList leftOut;
    for (const bool right : {true, false}) {
        double smallestShown = 1e9;
        double largestLeftOut = 0;
        for (int slice = 0; slice < pie->count(); ++slice) {
            const QPieSlice* s = pie->slices().at(slice);
            if ((s->startAngle() + s->angleSpan() / 2 < 180) != right) continue;
            if (shown.contains(slice)) {
                smallestShown = std::min(smallestShown, s->value());
            } else {
                largestLeftOut = std::max(largestLeftOut, s->value());
                leftOut << s->label();
            }
        }
        QVERIFY2(largestLeftOut <= smallestShown, qPrintable(leftOut.join(u' ')));
    }
    QCOMPARE(leftOut.isEmpty(), every);
}

// Pies of random shares, spread evenly or with runs of tiny shares between them, in a window of
// the usual size: every mark keeps the rules above, and at least as many are shown as the table
// gives for each pie, the count of a search that weighs every arm of every mark one by one.
void tst_graph::pieMarksOfRandomShares_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("tinyRuns");
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("marks"); // how many are shown at least
    const struct {
        int rows;
        bool tinyRuns;
        int seed;
        int marks;
    } pies[] = {
        {12, false, 1, 12}, {12, true, 1, 12},  {12, true, 2, 12},   {24, false, 3, 24},
        {24, true, 3, 15},  {36, false, 4, 36}, {36, true, 4, 16},   {36, true, 5, 15},
        {60, false, 1, 52}, {60, true, 1, 39},  {60, true, 2, 37},   {60, true, 3, 41},
        {60, true, 6, 51},  {100, true, 7, 37}, {200, false, 1, 52}, {200, true, 1, 52},
    };
    for (const auto& pie : pies)
        QTest::addRow("%d shares%s, seed %d", pie.rows, pie.tinyRuns ? " with tiny runs" : "", pie.seed)
            << pie.rows << pie.tinyRuns << pie.seed << pie.marks;
}

void tst_graph::pieMarksOfRandomShares() {
    QFETCH(int, rows);
    QFETCH(bool, tinyRuns);
    QFETCH(int, seed);
    QFETCH(int, marks);
    QString shares = QStringLiteral("CASE ID");
    const std::vector<double> values = bench::RandomShares(rows, tinyRuns, unsigned(seed));
    for (std::size_t k = 0; k < values.size(); ++k)
        shares += QStringLiteral(" WHEN %1 THEN %2").arg(k + 1).arg(values[k], 0, 'f', 2);
    shares += QStringLiteral(" END");
    SharePieWindow window(rows, shares);
    const QPieSeries* pie = window.ShowSharePie();
    QVERIFY(pie);
    TfrmGraph& graph = window.graph;
    QChart* chart = graph.Chart;
    const PieMarks& shown = graph.ShareMarks(0);
    QTRY_VERIFY2(int(shown.Shown().size()) >= marks, qPrintable(QString::number(shown.Shown().size())));
    const QStringList faults = PieMarkFaults(chart, pie, shown);
    QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
}

namespace {

// The labels of a pie of random shares as the layout takes them: each slice's middle where a pie
// series puts it, a label the size of a share written with two decimals on one line.
std::vector<PieLabel> SeededPieLabels(int count, bool tinyRuns, unsigned seed) {
    const std::vector<double> shares = bench::RandomShares(count, tinyRuns, seed);
    double total = 0;
    for (const double share : shares)
        total += share;
    std::vector<PieLabel> labels;
    double before = 0;
    for (const double share : shares) {
        const double characters = QString::number(share, 'f', 2).size();
        labels.push_back({true, 360 * (before + share / 2) / total, share, QSizeF(4 + 7 * characters, 17)});
        before += share;
    }
    return labels;
}

// Every figure of the marks laid out, to a thousandth of a pixel: their slices, boxes and arms.
QByteArray MarksDigest(const std::vector<PieMark>& marks) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto add = [&](double figure) {
        const qint64 rounded = qRound64(figure * 1000);
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&rounded), sizeof rounded));
    };
    for (const PieMark& mark : marks) {
        add(mark.slice);
        for (const double figure : {mark.box.x(), mark.box.y(), mark.box.width(), mark.box.height()})
            add(figure);
        for (const QPointF& corner : mark.arm) {
            add(corner.x());
            add(corner.y());
        }
    }
    return hash.result().toHex().left(16);
}

} // namespace

// Seeded pies in the plot areas of a chart of the chart window's size and of the screen's: the
// layout gives exactly the marks it gave when the figures below were taken, every box and arm. A
// change of a rule of free room, of the order arms are tried in or of how marks go over or out
// shows here; a change made only for speed does not.
void tst_graph::pieLayoutOfSeededPiesKeepsItsMarks_data() {
    QTest::addColumn<int>("slices");
    QTest::addColumn<bool>("tinyRuns");
    QTest::addColumn<int>("seed");
    QTest::addColumn<QRectF>("plot");
    QTest::addColumn<int>("marks");
    QTest::addColumn<double>("pieSize");
    QTest::addColumn<QByteArray>("digest");
    const QRectF window(20, 12, 960, 540);
    const QRectF screen(20, 12, 1326, 708);
    const struct {
        int slices;
        bool tinyRuns;
        int seed;
        QRectF plot;
        int marks;
        double pieSize;
        const char* digest;
    } pies[] = {
        // Runs of tiny shares that try their arms together, and a pie made smaller for its marks.
        {12, true, 1, window, 12, 0.56, "024c790354a18bde"},
        {24, true, 3, window, 15, 0.49, "bfe0c94eb547e2c7"},
        {60, true, 1, window, 40, 0.7, "05230002286ceb34"},
        // Sides that hand marks over, then leave their smallest shares out.
        {60, true, 7, screen, 10, 0.7, "cc57d1ab756a29e7"},
        {60, true, 16, screen, 18, 0.7, "e9924c76a8e191e9"},
        {60, false, 2, screen, 60, 0.7, "2f57e48a7ec00b4d"},
        // More shares than the columns hold.
        {200, true, 1, window, 54, 0.7, "bca4366170a381e7"},
        {200, false, 1, screen, 70, 0.7, "de07ea79b0b50811"},
    };
    for (const auto& pie : pies)
        QTest::addRow("%d shares%s, seed %d, %dx%d", pie.slices, pie.tinyRuns ? " with tiny runs" : "",
                      pie.seed, int(pie.plot.width()), int(pie.plot.height()))
            << pie.slices << pie.tinyRuns << pie.seed << pie.plot << pie.marks << pie.pieSize
            << QByteArray(pie.digest);
}

void tst_graph::pieLayoutOfSeededPiesKeepsItsMarks() {
    QFETCH(int, slices);
    QFETCH(bool, tinyRuns);
    QFETCH(int, seed);
    QFETCH(QRectF, plot);
    QFETCH(int, marks);
    QFETCH(double, pieSize);
    QFETCH(QByteArray, digest);
    const PieMarksLayout laidOut =
        LayOutPieMarks(SeededPieLabels(slices, tinyRuns, unsigned(seed)), plot, plot.center());
    QCOMPARE(int(laidOut.marks.size()), marks);
    QCOMPARE(laidOut.pieSize, pieSize);
    QCOMPARE(MarksDigest(laidOut.marks), digest);
}

// The benchmark's seeded pies of every kind, the first hundred of each, at both sizes: all the
// marks of a kind pinned as one digest. Edits of the layout that show in the benchmark's hash of
// twenty pies of each kind but in none of the pies above show here: a run that takes an earlier
// outcome when what it rested on changed, a bound of tries, a run's bounds one off, a side that
// hands a mark over first, arms as long tried the other way round. Fewer pies let the last pass.
void tst_graph::pieLayoutOfTheBenchmarksPiesKeepsItsMarks_data() {
    QTest::addColumn<int>("slices");
    QTest::addColumn<bool>("tinyRuns");
    QTest::addColumn<QRectF>("plot");
    QTest::addColumn<int>("marks"); // of all its pies together
    QTest::addColumn<QByteArray>("digest");
    const QRectF window(20, 12, 960, 540);
    const QRectF screen(20, 12, 1326, 708);
    constexpr std::size_t kCounts = std::size(bench::kSeededPieSlices);
    const struct {
        bool tinyRuns;
        QRectF plot;
        int marks[kCounts];
        const char* digests[kCounts];
    } kinds[] = {
        {false, window, {1200, 5400, 5379}, {"ffd5829fb9205672", "d78a0ed818df07f4", "b683689b5e96641e"}},
        {true, window, {1087, 3880, 5400}, {"0bf2eb08974ef6e9", "683d72c4e913ab7d", "19684d6891e9615d"}},
        {false, screen, {1200, 6000, 6999}, {"7c4649d46947fcbf", "be4567f8945cab1a", "25ffc64261cbfab7"}},
        {true, screen, {1083, 3599, 6996}, {"d1c3e4e62a17f494", "16b18574f8801a77", "60cd1215830c0d3e"}},
    };
    for (const auto& kind : kinds)
        for (std::size_t k = 0; k < kCounts; ++k)
            QTest::addRow("%d shares%s, %dx%d", bench::kSeededPieSlices[k], kind.tinyRuns ? " with tiny runs" : "",
                          int(kind.plot.width()), int(kind.plot.height()))
                << bench::kSeededPieSlices[k] << kind.tinyRuns << kind.plot << kind.marks[k]
                << QByteArray(kind.digests[k]);
}

void tst_graph::pieLayoutOfTheBenchmarksPiesKeepsItsMarks() {
    QFETCH(int, slices);
    QFETCH(bool, tinyRuns);
    QFETCH(QRectF, plot);
    QFETCH(int, marks);
    QFETCH(QByteArray, digest);
    int shown = 0;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (unsigned seed = 1; seed <= 100; ++seed) {
        const PieMarksLayout laidOut = LayOutPieMarks(SeededPieLabels(slices, tinyRuns, seed), plot, plot.center());
        shown += int(laidOut.marks.size());
        hash.addData(MarksDigest(laidOut.marks));
        hash.addData(QByteArray::number(laidOut.pieSize));
    }
    QCOMPARE(shown, marks);
    QCOMPARE(hash.result().toHex().left(16), digest);
}

void tst_graph::valueAxisStepsOnNiceNumbers_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("ticks");
    QTest::newRow("costs of soils") << 0.0 << 23031.0 << 0.0 << 25000.0 << 6;
    QTest::newRow("levies") << 0.0 << 149334207.8 << 0.0 << 150000000.0 << 4;
    QTest::newRow("a ratio") << 0.0 << 1.3 << 0.0 << 1.5 << 4;
    QTest::newRow("below zero") << -120.0 << 340.0 << -200.0 << 400.0 << 7;
    QTest::newRow("nothing to show") << 0.0 << 0.0 << 0.0 << 1.0 << 6;
}

void tst_graph::valueAxisStepsOnNiceNumbers() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, ticks);
    QValueAxis axis;
    SetNiceRange(&axis, low, high);
    QCOMPARE(axis.min(), from);
    QCOMPARE(axis.max(), to);
    QCOMPARE(axis.tickCount(), ticks);
}

void tst_graph::categoryLabelsShowWholeCodes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("all"); // every code shown, or only some (at least a quarter)
    QTest::newRow("wide: across") << 1300 << 0 << true;
    QTest::newRow("narrower: turned") << 850 << -90 << true;
    QTest::newRow("narrow: turned, thinned") << 420 << -90 << false;
}

// Soil codes under bars: never cut to "…"; turned where they do not fit across, and thinned
// where even turned they would touch.
void tst_graph::categoryLabelsShowWholeCodes() {
    QFETCH(int, width);
    QFETCH(int, angle);
    QFETCH(bool, all);
    QStringList codes;
    auto* set = new QBarSet(QString());
    for (int i = 0; i < 24; ++i) {
        codes << QStringLiteral("%1б").arg(1000 + i * 7);
        set->append(i + 1);
    }
    codes[2] = codes[0]; // two varieties of one code
    auto* chart = new QChart;
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    axis->setRange(-0.5, codes.size() - 0.5);
    QChartView view(chart);
    view.resize(width, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(chart->plotArea().width() > 0);
    const auto fit = [&] { FitCategoryLabels(axis, codes, chart->plotArea().width() / codes.size()); };
    QObject::connect(chart, &QChart::plotAreaChanged, chart, fit);
    fit();
    QCOMPARE(axis->labelsAngle(), angle);
    // Every so many codes one, each under its own bar.
    const QStringList labels = axis->categoriesLabels();
    QVERIFY(labels.size() >= 2);
    const int step = int(std::lround(axis->endValue(labels.at(1)) - axis->endValue(labels.at(0))));
    QCOMPARE(all, step == 1);
    QVERIFY(labels.size() * 4 >= codes.size());
    QStringList expected;
    for (int i = 0; i < codes.size(); i += step)
        expected << codes.at(i);
    QStringList shown;
    for (const QString& label : labels) {
        shown << QString(label).remove(QChar(0x200B));
        QCOMPARE(int(axis->endValue(label)) % step, 0);
    }
    QCOMPARE(shown, expected);
    // As drawn: every code written whole, none cut.
    QStringList drawn;
    QTRY_VERIFY([&] {
        drawn.clear();
        for (QGraphicsItem* item : view.scene()->items())
            if (item->type() == QGraphicsTextItem::Type && item->isVisible())
                drawn << static_cast<QGraphicsTextItem*>(item)->toPlainText().remove(QChar(0x200B));
        return std::all_of(expected.begin(), expected.end(), [&](const QString& code) { return drawn.contains(code); });
    }());
    QVERIFY2(!drawn.join(u' ').contains(QChar(0x2026)), qPrintable(drawn.join(u' ')));
}

QTEST_MAIN(tst_graph)
#include "tst_graph.moc"
