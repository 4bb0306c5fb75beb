// Starts the building program as a user would and saves a picture of the screen once the main
// window is up (PREFIX-main.png).
//   xvfb-run -a -s "-screen 0 1280x800x24" building_screenshot /tmp/stavora
#include "building/StartUp.h"
#include "building/WindowMain.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("stavora");
    SetUpBuildingApplication(app);
    if (!CreateBuildingProgram(QCoreApplication::applicationDirPath())) return 1;
    WndMain->showMaximized();
    QTimer::singleShot(1000, [&] {
        QApplication::primaryScreen()->grabWindow(0).save(prefix + QStringLiteral("-main.png"));
        WndMain->close();
    });
    const int code = app.exec();
    DestroyBuildingProgram();
    return code;
}
