// A picture of the standard open dialog in its detail view over a folder of a few files, under a
// real X server (not a test):
//   xvfb-run -a -s "-screen 0 1366x768x24" file_dialog_screenshot /tmp/file-dialog.png [WIDTH]
#include "common/ui/ApplicationSetUp.h"
#include "common/ui/FileChooser.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString picture = QString::fromLocal8Bit(argv[1]);
    SetUpApplication(app, QStringLiteral("file_dialog_screenshot"), QStringLiteral("1"));
    QTemporaryDir folder;
    const QList<std::pair<const char*, QDateTime>> files{
        {"Ярославская область.mds", QDateTime(QDate(2026, 12, 15), QTime(8, 0))},
        {"Выгрузка участков.xml", QDateTime(QDate(2025, 11, 28), QTime(23, 58))},
        {"Показатели.xlsx", QDateTime(QDate(2024, 1, 2), QTime(10, 30))},
    };
    for (const auto& [name, modified] : files) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write("x");
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    FileDialogRequest request;
    request.caption = QStringLiteral("Открыть базу данных");
    request.startPath = folder.path();
    const std::unique_ptr<QFileDialog> dialog = CreateStandardFileDialog(request);
    dialog->setViewMode(QFileDialog::Detail);
    // As narrow as a user may make it: the columns no longer fill the view (WIDTH, 560 unless
    // given).
    dialog->setGeometry(200, 150, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 560, 420);
    dialog->show();
    QTimer::singleShot(1000, [&] {
        QApplication::primaryScreen()->grabWindow(0).save(picture);
        dialog->reject();
        QApplication::quit();
    });
    return app.exec();
}
