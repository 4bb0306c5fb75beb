#include "common/core/FileNames.h"
#include "common/core/Plural.h"
#include "common/core/Scramble.h"

#include <QtTest>

class TestTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plural_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("noun");
        // Only the last digit counts, 11 and 12 included.
        const QList<std::pair<qint64, const char*>> cases = {
            {0, " объектов"}, {1, " объект"},    {2, " объекта"}, {4, " объекта"},   {5, " объектов"},
            {9, " объектов"}, {10, " объектов"}, {11, " объект"}, {12, " объекта"},  {15, " объектов"},
            {21, " объект"},  {103, " объекта"}, {-1, " объект"}, {-12, " объекта"}, {-7, " объектов"}};
        for (const auto& [count, noun] : cases)
            QTest::addRow("%lld", static_cast<long long>(count)) << count << QString::fromUtf8(noun);
    }
    void plural() {
        QFETCH(qint64, count);
        QFETCH(QString, noun);
        QCOMPARE(PluralForm(count, " объект", " объекта", " объектов"), noun);
    }

    void fileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("all nine") << "a\\b/c:d*e?f\"g<h>i|j"
                                  << "a_b_c_d_e_f_g_h_i_j"
                                  << "abcdefghij";
        QTest::newRow("address") << "Земельные участки (Все, г. Москва, ул. 1/2)"
                                 << "Земельные участки (Все, г. Москва, ул. 1_2)"
                                 << "Земельные участки (Все, г. Москва, ул. 12)";
        QTest::newRow("allowed stay") << "a.b-c_d (e) [f]"
                                      << "a.b-c_d (e) [f]"
                                      << "a.b-c_d (e) [f]";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void fileNames() {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        QFETCH(QString, stripped);
        QCOMPARE(CleanFileName(name), cleaned);
        QCOMPARE(StripFileName(name), stripped);
    }

    void scramble_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("Admin 123!");
        QTest::newRow("russian") << QStringLiteral("Пароль ёЁ");
        QTest::newRow("astral") << QString::fromUtf8("x\U0001F600y");
    }
    void scramble() {
        QFETCH(QString, text);
        const QString scrambled = ScrambleText(text);
        QCOMPARE(scrambled.size(), text.size());
        if (!text.isEmpty()) QVERIFY(scrambled != text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            QCOMPARE(scrambled[i].unicode() & 0xFF00, text[i].unicode() & 0xFF00); // upper byte kept
            QVERIFY(scrambled[i].unicode() != 0 || text[i].unicode() == 0);
        }
        QCOMPARE(ScrambleText(scrambled), text);
    }
};

QTEST_APPLESS_MAIN(TestTexts)
#include "tst_texts.moc"
