// A picture of the map-service comparison of the plots tab, over the plots of the tab tests and a
// local stand-in of the service, under a real X server:
//   xvfb-run -a -s "-screen 0 1366x768x24" inetdata_screenshot /tmp/inetdata.png
#include "LandTabFixture.h"
#include "ScreenshotProgram.h"

#include "land/formGetInetData.h"
#include "tests/exchange/MapServiceServer.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

// Prepares the database, the service and its address file first, then lets three timers drive the
// program inside the event loop. Returns 2 without a picture path and 1 when a preparation step
// fails.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString picture = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plots.mds"));
    // Only plot 1 gets address, elaboration and permitted-use texts, so it alone has such values
    // to set beside the service's reply.
    if (!MakeScreenshotDatabase(
            QStringLiteral(LAND_TEMPLATE_DB), path,
            QString::fromUtf8(kLandTabFixtureSql) +
                QStringLiteral("UPDATE Parcels SET Address = 'Ярославская обл, г Ярославль, ул Мира, 5',"
                               " Elaboration = 'обл. Ярославская, г. Ярославль', RazrIsp = 'для ИЖС' WHERE ID = 1;")))
        return 1;
    MapServiceServer server;
    // The key is plot 1's cadastral number with its colons percent-encoded: 76:01:0000001:0001
    // becomes 76%3A01%3A0000001%3A0001.
    server.SetJson(QStringLiteral("/plots/76%3A01%3A0000001%3A0001"),
                   QStringLiteral(R"({"feature":{"attrs":{"CATEGORY_TYPE":"003002000000","AREA_VALUE":1.2,)"
                                  R"("AREA_UNIT":"059","CAD_COST":1180.25,"CAD_UNIT":"384","PLACE_TYPE":"г",)"
                                  R"("OBJECT_PLACE":"Ярославль","STREET_TYPE":"ул","OBJECT_STREET":"Мира",)"
                                  R"("OBJECT_HOUSE":"5","OBJECT_ADDRESS":"обл. Ярославская, г. Ярославль, )"
                                  R"(ул. \"Мира\", д. 5","UTIL_BY_DOC":"для индивидуального жилищного )"
                                  R"(строительства"}}})")
                       .toUtf8());
    {
        // The block ends the file's life here, which flushes and closes it before the program
        // starts.
        QFile url(dir.filePath(QStringLiteral("URL.txt")));
        if (!url.open(QIODevice::WriteOnly)) return 1;
        url.write(server.Format().toUtf8());
    }
    SetProgramSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    SetUpLandApplication(app);
    if (!CreateLandProgram(QStringLiteral(LAND_PROGRAM_DIR))) return 1;
    frmGetInetData->ProgramFolder = dir.path();
    WndMain->EndProgramHandler = [] {};
    ShowScreenshotWindow(WndMain);

    // All three delays count from about now: opening at 300 ms, the comparison at 1200, the
    // picture at 2500. That leaves the comparison some 1300 ms to fill in; a slower one would be
    // pictured incomplete.
    QTimer::singleShot(300, [&] {
        OpenScreenshotDatabase(path);
        WndMain->PageControl->setCurrentWidget(WndMain->tsParcels);
    });
    QTimer::singleShot(1200, [] { frmParcels->tbGetInetInfoClick(); });
    QTimer::singleShot(2500, [&] {
        GrabScreen(picture);
        QApplication::exit(0);
    });
    const int code = app.exec();
    // Runs while the application, the server and the temporary folder still exist, since these
    // locals go only when main returns.
    DestroyLandProgram();
    return code;
}
