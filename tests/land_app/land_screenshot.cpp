// Starts the land program as a user would and saves two pictures of the screen: while the splash
// stands in front (PREFIX-splash.png) and once the main window is ready (PREFIX-main.png).
//   xvfb-run -a -s "-screen 0 1366x768x24" land_screenshot /tmp/pratina
#include "land/StartUp.h"
#include "land/WndMain.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pratina");
    SetUpLandApplication(app);
    if (!CreateLandProgram(QStringLiteral(LAND_PROGRAM_DIR))) return 1;
    const auto shoot = [&](const QString& suffix) {
        QApplication::primaryScreen()->grabWindow(0).save(prefix + suffix);
    };
    // A bare X server has no window manager to maximise the window: the screen's size is given.
    WndMain->setGeometry(0, 0, 1366, 768);
    WndMain->show();
    QTimer::singleShot(300, [&] { shoot(QStringLiteral("-splash.png")); });
    QTimer::singleShot(2500, [&] {
        shoot(QStringLiteral("-main.png"));
        WndMain->close();
    });
    const int code = app.exec();
    DestroyLandProgram();
    return code;
}
