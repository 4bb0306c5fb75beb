// What the programs' start-up does to the process's locales.
#include "common/ui/ApplicationSetUp.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cstdio>

namespace {

// The name of a locale with the decimal comma, as a Russian system has; built into folder (through
// LOCPATH) when the machine has none installed. Empty when none can be had.
QByteArray CommaLocale(const QTemporaryDir& folder) {
    const QByteArray name = "ru_RU.UTF-8";
    if (std::setlocale(LC_NUMERIC, name.constData())) return name;
    if (QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
                           QStringLiteral("UTF-8"), folder.filePath(QString::fromLatin1(name))}) != 0)
        return {};
    qputenv("LOCPATH", QFile::encodeName(folder.path()));
    return std::setlocale(LC_NUMERIC, name.constData()) ? name : QByteArray();
}

QByteArray PrintedHalf() {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 0.5);
    return text;
}

} // namespace

class TestApplicationSetUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Under a system locale with the decimal comma, which the application object hands to the C
    // library, printf still writes the point once the program is set up: the workbook library
    // writes column widths and margins through it.
    void cLibraryNumbersKeepThePointUnderACommaLocale() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray comma = CommaLocale(folder);
        if (comma.isEmpty()) QSKIP("No locale with the decimal comma can be had on this machine");
        std::setlocale(LC_ALL, comma.constData());
        QCOMPARE(PrintedHalf(), QByteArray("0,50"));
        SetUpApplication(*qApp, QStringLiteral("test_ui_application_setup"), QStringLiteral("1"));
        QCOMPARE(PrintedHalf(), QByteArray("0.50"));
        std::setlocale(LC_ALL, "C");
    }
};

QTEST_MAIN(TestApplicationSetUp)
#include "tst_application_setup.moc"
