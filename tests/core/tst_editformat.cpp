/*
 * Passes FitEditFormat a format, a typed text and the value as shown before editing, and checks
 * whether the text fits. Formats are written with a period, typed texts with a comma.
 */
#include "common/core/EditFormat.h"

#include <QtTest>

// The edit-format rule where its cases are not plain: trailing zeros, and the decimals a stored
// value has beyond the format while it is edited, which stay only as they were shown.
class TestEditFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decimals_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("before"); // the edited value as shown
        QTest::addColumn<int>("allowed");        // -1: fits
        const QString cost = QStringLiteral("+##########.####");
        const QString area = QStringLiteral("+###.##");
        // One shown value with six decimals, two more than the cost format allows, serves as the
        // earlier state of several rows.
        const QStringList third{QStringLiteral("333,333333")};
        QTest::newRow("trailing zeros") << area << "0,100" << QStringList{} << -1;
        QTest::newRow("a digit after them") << area << "0,1001" << QStringList{} << 2;
        QTest::newRow("zeros of a whole format") << "+###" << "5,000" << QStringList{} << -1;
        QTest::newRow("a negative zero") << area << "-0,000" << QStringList{} << -1;
        // 333 became 1333, but the six decimals are exactly the shown ones, so they may stay.
        QTest::newRow("the whole part edited") << cost << "1333,333333" << third << -1;
        // Five decimals are fewer than were shown, yet still more than four, and they are no
        // longer the shown ones.
        QTest::newRow("a decimal of its own removed") << cost << "333,33333" << third << 4;
        QTest::newRow("a decimal added at the end") << cost << "333,3333331" << third << 4;
        QTest::newRow("a decimal added inside") << cost << "333,1333333" << third << 4;
        QTest::newRow("its last decimal changed") << cost << "333,333334" << third << 4;
        QTest::newRow("more decimals than shown") << cost << "333,333333333333" << third << 4;
        QTest::newRow("a new value") << cost << "333,333333" << QStringList{} << 4;
        // Only the last two decimals agree with the shown value; the whole decimal part has to
        // match.
        QTest::newRow("a new value ending as the shown one") << cost << "5,123433" << third << 4;
        QTest::newRow("the shown last decimal alone") << area << "0,125" << QStringList{"55,555"} << 2;
        // The trailing zero is disregarded first, which leaves 555, the decimals of 55,555.
        QTest::newRow("the shown decimals with a zero") << area << "155,5550" << QStringList{"55,555"} << -1;
    }
    void decimals() {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(QStringList, before);
        QFETCH(int, allowed);
        const EditFormatFit fit = FitEditFormat(format, text, before);
        QCOMPARE(fit.fits(), allowed < 0);
        // The kind of fault and the permitted number of decimals are compared only for texts that
        // must be refused.
        if (allowed >= 0) {
            QCOMPARE(fit.fault, EditFormatFit::Fault::Decimals);
            QCOMPARE(fit.allowed, allowed);
        }
    }
};

QTEST_MAIN(TestEditFormat)
#include "tst_editformat.moc"
