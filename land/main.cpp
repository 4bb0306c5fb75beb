/*
 * Shows an empty titled main window and runs Qt's event loop until it ends.
 */
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Pratina"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Pratina"));
    w.resize(1000, 700);
    w.show();
    return app.exec();
}
