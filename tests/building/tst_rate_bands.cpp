#include "BuildingFixture.h"

#include "building/RateBands.h"
#include "common/db/Connection.h"

#include <QTest>

// Rate texts read into the UPDATE statements that spread them onto a settlement's objects, and
// those statements run on a small table of objects.
class TestRateBands : public QObject {
    Q_OBJECT

    // "sql | value, value, ...": the statement as the database gets it, with its bound values.
    static QStringList render(const std::vector<RateStatement>& statements) {
        QStringList out;
        for (const RateStatement& st : statements) {
            QStringList values;
            for (const QVariant& v : st.params)
                values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString());
            out << st.sql + QStringLiteral(" | ") + values.join(QStringLiteral(", "));
        }
        return out;
    }

private Q_SLOTS:
    void statementsOfARatePair_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("newRate");
        QTest::addColumn<QStringList>("statements");
        const QString cur = QStringLiteral(" UPDATE Buildings SET Rate=? WHERE KLADR = ? AND VRIsNo = ?");
        const QString pla = QStringLiteral(" UPDATE Buildings SET NewRate=? WHERE KLADR = ? AND VRIsNo = ?");
        const QString k = QStringLiteral("K, 3");

        QTest::newRow("worked example: five statements in order")
            << "КС: 0,1-300000; 0,3-1000000; 0,5" << "ПЛ: 0,2-500; 0,4"
            << QStringList{cur + " AND Cost>=? AND Cost<? | 0.1, " + k + ", 0, 300000",
                           cur + " AND Cost>=? AND Cost<? | 0.3, " + k + ", 300000, 1000000",
                           cur + " AND Cost>=? | 0.5, " + k + ", 1000000",
                           pla + " AND Area>=? AND Area<? | 0.2, " + k + ", 0, 500",
                           pla + " AND Area>=? | 0.4, " + k + ", 500"};
        QTest::newRow("single rate, comma or point: no column condition")
            << "0,5" << "0.5" << QStringList{cur + " | 0.5, " + k, pla + " | 0.5, " + k};
        QTest::newRow("single band with a bound: the bound plays no part")
            << "0,5-100" << "КС: 0,7" << QStringList{cur + " | 0.5, " + k, pla + " | 0.7, " + k};
        QTest::newRow("empty, blank and missing texts give rate 0")
            << "   " << QString() << QStringList{cur + " | 0, " + k, pla + " | 0, " + k};
        QTest::newRow("trailing separator adds no band; the last band keeps its bound")
            << "КС: 0,1-300000; 0,5-1000000; " << "1"
            << QStringList{cur + " AND Cost>=? AND Cost<? | 0.1, " + k + ", 0, 300000",
                           cur + " AND Cost>=? AND Cost<? | 0.5, " + k + ", 300000, 1000000", pla + " | 1, " + k};
        QTest::newRow("a cost scale as the planned text tests the planned cost")
            << "ПЛ: 0,1-50; 0,2" << "КС: 0,2-500000; 0,4"
            << QStringList{cur + " AND Area>=? AND Area<? | 0.1, " + k + ", 0, 50",
                           cur + " AND Area>=? | 0.2, " + k + ", 50",
                           pla + " AND NewCost>=? AND NewCost<? | 0.2, " + k + ", 0, 500000",
                           pla + " AND NewCost>=? | 0.4, " + k + ", 500000"};
        QTest::newRow("the third character goes unseen, blanks around numbers do not count")
            << "КС 0,1 - 300000 ;0,5" << "ПЛ:0,2-500;0,4"
            << QStringList{cur + " AND Cost>=? AND Cost<? | 0.1, " + k + ", 0, 300000",
                           cur + " AND Cost>=? | 0.5, " + k + ", 300000",
                           pla + " AND Area>=? AND Area<? | 0.2, " + k + ", 0, 500",
                           pla + " AND Area>=? | 0.4, " + k + ", 500"};
        QTest::newRow("both prefixes without a blank: area")
            << "КС:ПЛ: 0,1-100; 0,2"
            << ""
            << QStringList{cur + " AND Area>=? AND Area<? | 0.1, " + k + ", 0, 100",
                           cur + " AND Area>=? | 0.2, " + k + ", 100", pla + " | 0, " + k};
    }
    void statementsOfARatePair() {
        QFETCH(QString, rate);
        QFETCH(QString, newRate);
        QFETCH(QStringList, statements);
        QCOMPARE(render(RateBandStatements(QStringLiteral("K"), 3, rate, newRate)), statements);
        QVERIFY(CheckRateText(rate).isEmpty());
        QVERIFY(CheckRateText(newRate).isEmpty());
    }

    // Refused texts give no statement at all, for either rate of the pair.
    void refusedTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cause");
        QTest::newRow("injected condition") << "КС: 0,1-300000 OR 1=1; 0,5" << "«300000 OR 1=1» не число";
        QTest::newRow("injected statement") << "0,5; DROP TABLE Buildings" << "нет признака";
        QTest::newRow("injected single rate") << "0.5 WHERE 1=1 --" << "не число";
        QTest::newRow("lower-case prefix") << "кс: 0,1-300000; 0,5" << "нет признака";
        QTest::newRow("no prefix") << "0,1-300000; 0,5" << "нет признака";
        // The reading takes "КС" and its third character; what is left, "ПЛ: 0,1", is no rate.
        // A refusal quotes a number as it was typed, its comma kept.
        QTest::newRow("both prefixes with a blank") << "КС: ПЛ: 0,1-300000; 0,5" << "«ПЛ: 0,1» не число";
        QTest::newRow("group separator") << "КС: 0,1-1 000 000; 0,5" << "«1 000 000» не число";
        QTest::newRow("second decimal point") << "КС: 0,1-300,000.5; 0,5" << "«300,000.5» не число";
        QTest::newRow("comma and point in a rate") << "0,10.3" << "«0,10.3» задана неправильно: «0,10.3» не число";
        QTest::newRow("letters") << "пять" << "не число";
        QTest::newRow("exponent") << "5e-1" << "не число";
        QTest::newRow("band without a bound before the last") << "КС: 0,1-300000;; 0,5" << "нет верхней границы";
        QTest::newRow("hand-typed band without a hyphen") << "КС: 0,1; 0,3-1000; 0,5" << "нет верхней границы";
        // A hyphen first would read as no rate up to a bound: what was meant is a negative rate.
        QTest::newRow("negative rate") << "-0,5"
                                       << "не может быть отрицательной";
        QTest::newRow("negative band of a scale") << "ПЛ: 0,1-100; -0,5"
                                                  << "не может быть отрицательной";
    }
    void refusedTexts() {
        QFETCH(QString, text);
        QFETCH(QString, cause);
        QVERIFY2(CheckRateText(text).contains(cause), qPrintable(CheckRateText(text)));
        QVERIFY_THROWS_EXCEPTION(RateTextError, RateBandStatements("K", 3, text, "0,5"));
        QVERIFY_THROWS_EXCEPTION(RateTextError, RateBandStatements("K", 3, "0,5", text));
    }

    // An entered text keeps to the project's decimals of rates in every band, whichever separator
    // was typed; bounds are costs and areas and take any. Without the decimals (spreading a text
    // stored before) nothing is refused for them.
    void enteredRatesKeepTheProjectsDecimals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("cause"); // empty: taken
        const QString tooMany = QStringLiteral(" больше знаков после запятой, чем 2 (столько задано в настройке "
                                               "проекта «Ставки налогов»)");
        QTest::newRow("third decimal at 2") << "0,125" << 2 << "у ставки «0,125»" + tooMany;
        QTest::newRow("third decimal at 3") << "0,125" << 3 << "";
        QTest::newRow("two decimals at 2") << "0,12" << 2 << "";
        QTest::newRow("last band, point") << "ПЛ: 0,1-100; 0.305" << 2 << "у ставки «0.305»" + tooMany;
        QTest::newRow("first band") << "КС: 0,125-300000; 0,5" << 2 << "у ставки «0,125»" + tooMany;
        QTest::newRow("bound with decimals") << "КС: 0,1-300000,555; 0,5" << 2 << "";
        QTest::newRow("none at 0") << "1,5" << 0 << "у ставки «1,5» больше знаков после запятой, чем 0";
    }
    void enteredRatesKeepTheProjectsDecimals() {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, cause);
        const QString why = CheckRateText(text, decimals);
        QVERIFY2(cause.isEmpty() ? why.isEmpty() : why.contains(cause), qPrintable(why));
        QVERIFY(CheckRateText(text).isEmpty());
    }

    void readingSplitsTheText() {
        TRates rates;
        rates.SetText(QStringLiteral("ПЛ: 0,2-") + QString(45, u'9') + QStringLiteral(";0,4"));
        QCOMPARE(rates.Field, QStringLiteral("Area"));
        QString rate, bound = QStringLiteral("kept");
        QVERIFY(rates.GetBand(0, rate, bound));
        QCOMPARE(rate, QStringLiteral("0.2"));
        QCOMPARE(bound, QString(40, u'9')); // a bound is read from at most 40 characters
        bound = QStringLiteral("kept");
        QVERIFY(rates.GetBand(1, rate, bound));
        QCOMPARE(rate, QStringLiteral("0.4"));
        QCOMPARE(bound, QStringLiteral("kept"));
        QVERIFY(!rates.GetBand(2, rate, bound));
    }

    // Spreading runs a rate row as one statement per settlement and group; it must reach the
    // objects exactly as the band statements in order do.
    void bandsReachTheirObjects_data() {
        QTest::addColumn<bool>("oneStatement");
        QTest::newRow("a statement per band") << false;
        QTest::newRow("one statement per settlement and group") << true;
    }

    // The statements on objects of one settlement and group: a value equal to a bound takes the
    // higher band; negative or missing values keep their rate; other settlements and groups and
    // objects at or above a last bound are untouched; where bounds do not increase, a later band
    // wins over an earlier one.
    void bandsReachTheirObjects() {
        QFETCH(bool, oneStatement);
        QTemporaryDir dir;
        db::Connection db;
        db.open(CopyBuildingTemplate(dir));
        const QVariant none;
        struct Object {
            QString kladr;
            int group;
            QVariant cost, newCost, area;
            double rate, newRate; // expected
        };
        const QString here = QStringLiteral("5000000100000");
        const QString there = QStringLiteral("5000000200000");
        const Object objects[] = {
            {here, 3, 0.0, 10.0, 100.0, 0.1, 0.2},
            {here, 3, 299999.99, 10.0, 499.99, 0.1, 0.2},
            {here, 3, 300000.0, 10.0, 500.0, 0.3, 0.4},
            {here, 3, 999999.0, 10.0, 700.0, 0.3, 0.4},
            {here, 3, 1000000.0, 10.0, 700.0, 9, 0.4}, // at the last bound of the current scale
            {here, 3, -5.0, 10.0, none, 9, 9},
            {here, 3, none, 10.0, -1.0, 9, 9},
            {here, 4, 10.0, 10.0, 10.0, 9, 9},
            {there, 3, 10.0, 10.0, 10.0, 9, 9},
            // Group 5: "КС: 0,1-1000000; 0,3-300000; 0,5" and "ПЛ: 0,2-500; 0,4-100".
            {here, 5, 100000.0, 10.0, 50.0, 0.1, 0.2},
            {here, 5, 500000.0, 10.0, 600.0, 0.5, 9},
            {here, 5, 2000000.0, 10.0, 100.0, 0.5, 0.2},
        };
        for (const Object& o : objects)
            db.execute(QStringLiteral("INSERT INTO Buildings (KLADR, VRIsNo, Cost, NewCost, Area, Rate, NewRate) "
                                      "VALUES (?, ?, ?, ?, ?, 9, 9)"),
                       {o.kladr, o.group, o.cost, o.newCost, o.area});
        const auto spread = [&](int group, const QString& rate, const QString& newRate) {
            if (oneStatement)
                RateBandWriter(db).Run(RateRowStatement(here, group, rate, newRate));
            else
                ApplyRateBands(db, here, group, rate, newRate);
        };
        spread(3, QStringLiteral("КС: 0,1-300000; 0,3-1000000; "), QStringLiteral("ПЛ: 0,2-500; 0,4"));
        spread(5, QStringLiteral("КС: 0,1-1000000; 0,3-300000; 0,5"), QStringLiteral("ПЛ: 0,2-500; 0,4-100"));
        QVERIFY_THROWS_EXCEPTION(RateTextError, spread(3, QStringLiteral("КС: 0,1-300000 OR 1=1; 0,5"), QStringLiteral("1")));
        for (int i = 0; i < int(std::size(objects)); ++i) {
            const QVariantList row{i + 1};
            QCOMPARE(db.scalar(QStringLiteral("SELECT Rate FROM Buildings WHERE ID = ?"), row).toDouble(), objects[i].rate);
            QCOMPARE(db.scalar(QStringLiteral("SELECT NewRate FROM Buildings WHERE ID = ?"), row).toDouble(),
                     objects[i].newRate);
        }
    }
};

QTEST_GUILESS_MAIN(TestRateBands)
#include "tst_rate_bands.moc"
