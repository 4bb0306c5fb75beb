// Pictures of the cost indicators, soils of the region, land users and land users' soils tabs and
// of one soil chart over the soil fixture of the tab tests, under a real X server:
//   xvfb-run -a -s "-screen 0 1366x768x24" soils_screenshot /tmp/soils
// writes /tmp/soils-dictionary.png, -dictionary-export.png (its export dialog), -dictionary-calendar.png
// (the dialog's calendar dropped down), -regpochvy.png, -regpochvy-signs.png (its turned sign titles),
// -regpochvy-liming.png (its liming filter on), -regpochvy-columns.png (its column chooser), -zors.png,
// -zorpochvy.png, -zorpochvy-right.png (its columns scrolled to the last), -zpgraph.png (a pie) and
// -zpgraph-costs.png, -zpgraph-both.png (bars of every land user under the address).
#include "ScreenshotProgram.h"
#include "SoilTabsFixture.h"

#include "common/dialogs/formTableView.h"
#include "common/exchange/formSaveXML.h"
#include "common/grid/VantDBGrid.h"

#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

const char* const kIndicatorsSql =
    "INSERT INTO Dictionary (CategoryID, KLADR, Address, Name, Min1, Av1, Max1, Min2, Av2, Max2, Min3, Av3, Max3)"
    " VALUES (3, '7600100000000', 'Большесельский р-н', '76:01:0000001', 12.5, 25.75, 40.1, 100, 150, 210, 3, 4, 5),"
    " (3, '7600200000000', 'Борисоглебский р-н', '76:02:0000001', 10.2, 20.4, 35.9, 90, 140, 190, 2, 3, 4);";

// Forty more soil varieties of the first land user, so that the bar charts hold many codes.
const char* const kManySoilsSql =
    "WITH RECURSIVE n(k) AS (SELECT 10 UNION ALL SELECT k + 1 FROM n WHERE k < 49)"
    " INSERT INTO RegPochvy (ID, Code, Description, PochvaID, LitologyID, PriznakPrigodnID, PercentGl)"
    " SELECT k, CAST(100 + k * 7 AS TEXT) || 'б', 'разность ' || k, 1, 1, 1, 10 FROM n;"
    "WITH RECURSIVE n(k) AS (SELECT 10 UNION ALL SELECT k + 1 FROM n WHERE k < 49)"
    " INSERT INTO ZorPochvy (ID, ZorID, RegPochvaID, AgroZoneNo, Area, CalcPrigodn, SCCost, ZOR)"
    " SELECT k, 1, k, 1 + k % 3, 3.0 + k * 1.7, 1 + k % 3, 2500.0 + k * 523.37, 1 FROM n;";

struct Shot {
    const char* suffix;
    std::function<void()> show;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("soils.mds"));
    if (!MakeScreenshotDatabase(QStringLiteral(LAND_TEMPLATE_DB), path,
                                QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kSoilTabsFixtureSql) +
                                    QString::fromUtf8(kIndicatorsSql) + QString::fromUtf8(kManySoilsSql)))
        return 1;
    SetProgramSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    SetUpLandApplication(app);
    if (!CreateLandProgram(QStringLiteral(LAND_PROGRAM_DIR))) return 1;
    WndMain->EndProgramHandler = [] {};
    ShowScreenshotWindow(WndMain);

    const std::vector<Shot> shots{
        {"dictionary", [] { WndMain->PageControl->setCurrentWidget(WndMain->tsDictionary); }},
        // The export dialog of the indicators, modal: the next steps run inside it.
        {"dictionary-export", [] { QTimer::singleShot(0, [] { frmDictionary->tbSaveXMLClick(); }); }},
        // Its calendar dropped down (a menu, modal too); then both close.
        {"dictionary-calendar",
         [] { QTimer::singleShot(0, [] { frmSaveXML->DateTimePicker2->showMenu(); }); }},
        {"regpochvy",
         [] {
             frmSaveXML->DateTimePicker2->menu()->close();
             frmSaveXML->reject();
             WndMain->PageControl->setCurrentWidget(WndMain->tsRegPochvy);
         }},
        {"regpochvy-signs", [] { frmRegPochvy->Grid->SetLeftCol(10); }},
        // The ready-made liming filter, clicked on its button as the user does.
        {"regpochvy-liming",
         [] {
             frmRegPochvy->Grid->SetLeftCol(1);
             frmRegPochvy->tbZI->click();
         }},
        // The column chooser, modal: the next step closes it.
        {"regpochvy-columns", [] { QTimer::singleShot(0, [] { frmRegPochvy->tbGridViewClick(); }); }},
        {"zors",
         [] {
             frmTableView->reject();
             WndMain->PageControl->setCurrentWidget(WndMain->tsZors);
         }},
        {"zorpochvy", [] { WndMain->PageControl->setCurrentWidget(WndMain->tsZorPochvy); }},
        // Its columns from the clay content on: the agro sub-zone's title and the last ones.
        {"zorpochvy-right", [] { frmZorPochvy->Grid->SetLeftCol(5); }},
        {"zpgraph",
         [] {
             SoilTabsFixture::chooseAddress(frmZorPochvy->frmKLADR, QStringLiteral("7600100000000"));
             frmZorPochvy->tbGraph->click();
             frmZPGraph->cbTypeGraph->setCurrentIndex(0);
             frmZPGraph->cbTypeGraphSelect();
             frmZPGraph->move(200, 150);
         }},
        {"zpgraph-costs",
         [] {
             frmZorPochvy->cbZors->setCurrentIndex(-1);
             frmZorPochvy->cbZorsSelect();
             frmZPGraph->cbTypeGraph->setCurrentIndex(6);
             frmZPGraph->cbTypeGraphSelect();
         }},
        {"zpgraph-both",
         [] {
             frmZPGraph->cbTypeGraph->setCurrentIndex(8);
             frmZPGraph->cbTypeGraphSelect();
         }},
    };
    QTimer::singleShot(300, [&] { OpenScreenshotDatabase(path); });
    int at = 0;
    for (const Shot& shot : shots) {
        QTimer::singleShot(1000 + 1500 * at, shot.show);
        QTimer::singleShot(2000 + 1500 * at, [&, suffix = shot.suffix] {
            GrabScreen(prefix + u'-' + QString::fromLatin1(suffix) + QStringLiteral(".png"));
        });
        ++at;
    }
    QTimer::singleShot(2500 + 1500 * at, [] { QApplication::exit(0); });
    const int code = app.exec();
    DestroyLandProgram();
    return code;
}
