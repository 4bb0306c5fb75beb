// A picture of the chart window over 25 municipalities, under a real X server (not a test):
//   xvfb-run -a -s "-screen 0 1366x768x24" graph_screenshot /tmp/graph.png [INDICATOR_LINE [PAGE]]
// or, with "shares", the pie of the current shares of twelve use kinds, tiny ones side by side:
//   xvfb-run -a -s "-screen 0 1366x768x24" graph_screenshot /tmp/shares.png shares
// or, with "shares" and a count, a pie of that many random shares with runs of tiny ones between
// them in a window of the screen's size, after a drag of its edge from 1000x600 whose slowest
// step it prints, with the count of marks the picture shows:
//   xvfb-run -a -s "-screen 0 1366x768x24" graph_screenshot /tmp/shares60.png shares 60
#include "bench/PieShares.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/dialogs/ChartLook.h"
#include "common/dialogs/formGraph.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QTemporaryDir dir;
    db::Connection conn(dir.filePath(QStringLiteral("graph.db")), db::OpenMode::Create);
    const bool shares = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("shares");
    const int manyShares = shares && argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    // The current shares of the rows, by ID from 1: twelve use kinds, or many random ones.
    const std::vector<double> currentShares =
        manyShares > 0
            ? bench::RandomShares(manyShares, true, 1)
            : std::vector<double>{45.5, 1.87, 0.05, 0.02, 0.03, 0.04, 30.25, 0.01, 0.06, 0.08, 0.07, 21.92};
    conn.exec(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY, Name TEXT, Share REAL)"));
    for (int k = 1; k <= std::max(25, manyShares); ++k)
        conn.execute(QStringLiteral("INSERT INTO T VALUES (?, ?, ?)"),
                     {k, QStringLiteral("Поселение %1").arg(k),
                      k <= int(currentShares.size()) ? currentShares[std::size_t(k - 1)] : 0.0});
    db::TDataSet ds;
    ds.setObjectName(shares ? QStringLiteral("adsRates") : QStringLiteral("adsMOs"));
    ds.setConnection(&conn);
    ds.setCommandText(
        QStringLiteral("SELECT ID, Name, 6000000.37 * ID AS Sbor, 7300000.5 * ID + 500 AS NewSbor,"
                       " 300. * ID + 500 AS ChangeRub, 1.3 AS ChangeRaz, 1000. * ID AS MOsArea,"
                       " 10. * ID AS MinSCCost, 12. * ID AS MinNewSCCost, 20. * ID AS AVSCCost,"
                       " 25. * ID AS AVNewSCCost, 30. * ID AS MaxSCCost, 40. * ID AS MaxNewSCCost,"
                       " Share AS Dolya, 4. * ID AS NewDolya FROM T") +
        (shares ? QStringLiteral(" WHERE ID <= %1").arg(currentShares.size()) : QString()));
    ds.open();
    ds.fieldByName(QStringLiteral("Dolya"))->setDisplayFormat(QStringLiteral("0.00;-0.00;#"));
    for (const char* levy : {"Sbor", "NewSbor"})
        ds.fieldByName(QString::fromLatin1(levy))->setDisplayFormat(QStringLiteral("0.00;-0.00;#"));

    TfrmGraph graph;
    graph.DataSet = &ds;
    graph.resize(1000, 600);
    int status = 0;
    // Once the window is on the screen: the indicator and the page asked for, the drag, then the
    // picture of what the drag ended on, and the window closed. Nothing waits on a clock: a slow
    // step of the drag on a loaded machine only makes the picture come later.
    QTimer::singleShot(0, &graph, [&] {
        if (!QTest::qWaitForWindowExposed(&graph)) {
            std::fprintf(stderr, "the window was not shown\n");
            status = 1;
            graph.reject();
            return;
        }
        if (argc > 2) {
            graph.cbParam->setCurrentIndex(shares ? 1 : QString::fromLocal8Bit(argv[2]).toInt());
            graph.cbParamSelect();
        }
        for (int page = !shares && argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1; page > 1; --page)
            graph.btNext->click();
        QApplication::processEvents();
        if (manyShares > 0) {
            // The window's edge dragged to the screen's size, a step a little over a mouse's move.
            double slowest = 0;
            for (int step = 0; step <= 20; ++step) {
                QElapsedTimer timer;
                timer.start();
                graph.resize(1000 + 366 * step / 20, 600 + 168 * step / 20);
                QApplication::processEvents();
                slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
            }
            std::printf("slowest step of the drag: %.1f ms\n", slowest);
            std::printf("marks shown: %zu\n", graph.ShareMarks(0).Shown().size());
        }
        if (!graph.grab().save(QString::fromLocal8Bit(argv[1]))) {
            std::fprintf(stderr, "the picture was not written\n");
            status = 1;
        }
        graph.reject();
    });
    graph.exec();
    return status;
}
