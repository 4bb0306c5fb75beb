// A picture of the chart window over 25 municipalities, under a real X server (not a test):
//   xvfb-run -a -s "-screen 0 1366x768x24" graph_screenshot /tmp/graph.png [INDICATOR_LINE [PAGE]]
// or, with "shares", the pie of the current shares of twelve use kinds, tiny ones side by side:
//   xvfb-run -a -s "-screen 0 1366x768x24" graph_screenshot /tmp/shares.png shares
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/dialogs/formGraph.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QTemporaryDir dir;
    db::Connection conn(dir.filePath(QStringLiteral("graph.db")), db::OpenMode::Create);
    conn.exec(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY, Name TEXT)"));
    for (int k = 1; k <= 25; ++k)
        conn.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {k, QStringLiteral("Поселение %1").arg(k)});
    const bool shares = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("shares");
    db::TDataSet ds;
    ds.setObjectName(shares ? QStringLiteral("adsRates") : QStringLiteral("adsMOs"));
    ds.setConnection(&conn);
    ds.setCommandText(QStringLiteral(
        "SELECT ID, Name, 6000000.37 * ID AS Sbor, 7300000.5 * ID + 500 AS NewSbor, 300. * ID + 500 AS ChangeRub,"
        " 1.3 AS ChangeRaz, 1000. * ID AS MOsArea, 10. * ID AS MinSCCost, 12. * ID AS MinNewSCCost,"
        " 20. * ID AS AVSCCost, 25. * ID AS AVNewSCCost, 30. * ID AS MaxSCCost, 40. * ID AS MaxNewSCCost,"
        " CASE ID WHEN 1 THEN 45.5 WHEN 2 THEN 1.87 WHEN 3 THEN 0.05 WHEN 4 THEN 0.02 WHEN 5 THEN 0.03"
        " WHEN 6 THEN 0.04 WHEN 7 THEN 30.25 WHEN 8 THEN 0.01 WHEN 9 THEN 0.06 WHEN 10 THEN 0.08"
        " WHEN 11 THEN 0.07 WHEN 12 THEN 21.92 ELSE 0 END AS Dolya, 4. * ID AS NewDolya FROM T") +
        (shares ? QStringLiteral(" WHERE ID <= 12") : QString()));
    ds.open();
    ds.fieldByName(QStringLiteral("Dolya"))->setDisplayFormat(QStringLiteral("0.00;-0.00;#"));
    for (const char* levy : {"Sbor", "NewSbor"})
        ds.fieldByName(QString::fromLatin1(levy))->setDisplayFormat(QStringLiteral("0.00;-0.00;#"));

    TfrmGraph graph;
    graph.DataSet = &ds;
    graph.resize(1000, 600);
    QTimer::singleShot(0, [&] {
        if (argc > 2) {
            graph.cbParam->setCurrentIndex(shares ? 1 : QString::fromLocal8Bit(argv[2]).toInt());
            graph.cbParamSelect();
        }
        for (int page = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1; page > 1; --page)
            graph.btNext->click();
    });
    QTimer::singleShot(1500, [&] {
        graph.grab().save(QString::fromLocal8Bit(argv[1]));
        graph.reject();
    });
    graph.exec();
    return 0;
}
