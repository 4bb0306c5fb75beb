// What the programs' start-up does to the process's locales.
#include "common/ui/ApplicationSetUp.h"

#include <QApplication>
#include <QtTest>

#include <clocale>
#include <cstdio>

namespace {

// A locale with the decimal comma, as a Russian system has: the install step of the README
// (scripts/install-deps.sh) generates it.
constexpr const char* kCommaLocale = "ru_RU.UTF-8";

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
        QVERIFY2(std::setlocale(LC_ALL, kCommaLocale),
                 "The locale ru_RU.UTF-8 is missing: scripts/install-deps.sh generates it");
        QCOMPARE(PrintedHalf(), QByteArray("0,50"));
        SetUpApplication(*qApp, QStringLiteral("test_ui_application_setup"), QStringLiteral("1"));
        QCOMPARE(PrintedHalf(), QByteArray("0.50"));
        std::setlocale(LC_ALL, "C");
    }
};

QTEST_MAIN(TestApplicationSetUp)
#include "tst_application_setup.moc"
