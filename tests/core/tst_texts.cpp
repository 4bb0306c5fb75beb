/*
 * Checks the small text helpers behind messages, titles and file names: Russian plural forms with
 * agreeing verbs, one-line titles, shortened quotes of values, file name cleaning, reversible
 * scrambling and UTF-8 writing. Each helper has a table slot and a checking slot of the same name,
 * and the groups share no state. Where a helper has a counterpart, the test compares the two
 * instead of listing bytes: the UTF-8 overload with the QString one, the UTF-8 writer with Qt's
 * encoder, and scrambled text with itself scrambled again.
 */
#include "common/core/EchoedValue.h"
#include "common/core/FileNames.h"
#include "common/core/Plural.h"
#include "common/core/Scramble.h"
#include "common/core/TitleText.h"

#include "common/core/Utf8.h"

#include <QStringEncoder>
#include <QtTest>

class TestTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plural_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("noun");
        // The last two digits count: 11 to 14 take the third form whatever their last digit.
        const QList<std::pair<qint64, const char*>> cases = {
            {0, " объектов"},    {1, " объект"},      {2, " объекта"},    {4, " объекта"},
            {5, " объектов"},    {10, " объектов"},   {11, " объектов"},  {12, " объектов"},
            {14, " объектов"},   {15, " объектов"},   {21, " объект"},    {22, " объекта"},
            {104, " объекта"},   {111, " объектов"},  {112, " объектов"}, {1001, " объект"},
            {1011, " объектов"}, {1013, " объектов"}, {56484, " объекта"},
            {-1, " объект"},     {-12, " объектов"},  {-22, " объекта"},  {-7, " объектов"}};
        // The count doubles as the row name, so a failing form can be told from the test output
        // alone.
        for (const auto& [count, noun] : cases)
            QTest::addRow("%lld", static_cast<long long>(count)) << count << QString::fromUtf8(noun);
    }
    // The three forms carry their own leading blank, and the result is the chosen form without the
    // number. The sign plays no part: -12 takes the third form like 12, and -22 the second like
    // 22.
    void plural() {
        QFETCH(qint64, count);
        QFETCH(QString, noun);
        QCOMPARE(PluralForm(count, " объект", " объекта", " объектов"), noun);
    }

    // The verb before or after a counted noun follows the noun's form: the singular of its gender
    // after 1, 21, 111 is no such count (11 to 14 take the third form), the plural after 2 to 4,
    // the neuter singular otherwise; "будет" goes with the singular, "будут" with the plural.
    void verbAgreesWithTheCount_data() {
        // This number is an index into the array of nouns in the checking slot, so both must keep
        // the order plot, record, municipality.
        QTest::addColumn<int>("noun"); // 0 участок, 1 запись, 2 муниципальное образование
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("future");
        struct Case {
            qint64 count;
            const char* plot;   // masculine
            const char* record; // feminine
            const char* mo;     // neuter
        };
        // One count of each kind, with the whole expected phrase. 11 and 111 stand beside 1 and 21
        // because they end in 1 as well but take the third form.
        const Case cases[] = {
            {0, "удалено 0 участков", "удалено 0 записей", "удалено 0 муниципальных образований"},
            {1, "удален 1 участок", "удалена 1 запись", "удалено 1 муниципальное образование"},
            {2, "удалены 2 участка", "удалены 2 записи", "удалены 2 муниципальных образования"},
            {5, "удалено 5 участков", "удалено 5 записей", "удалено 5 муниципальных образований"},
            {11, "удалено 11 участков", "удалено 11 записей", "удалено 11 муниципальных образований"},
            {21, "удален 21 участок", "удалена 21 запись", "удалено 21 муниципальное образование"},
            {22, "удалены 22 участка", "удалены 22 записи", "удалены 22 муниципальных образования"},
            {25, "удалено 25 участков", "удалено 25 записей", "удалено 25 муниципальных образований"},
            {111, "удалено 111 участков", "удалено 111 записей", "удалено 111 муниципальных образований"},
        };
        // Each count gives three rows, one per gender, with the expected phrase as the row name.
        for (const Case& c : cases) {
            const char* texts[] = {c.plot, c.record, c.mo};
            for (int noun = 0; noun < 3; ++noun) {
                const QString now = QString::fromUtf8(texts[noun]);
                // Only the plural participle starts with "удалены"; "удалена" and "удалено" differ
                // from it in the last letter and take the singular "будет".
                const QString future = (now.startsWith(u"удалены") ? QStringLiteral("будут ")
                                                                   : QStringLiteral("будет ")) + now;
                QTest::addRow("%s", texts[noun]) << noun << c.count << now << future;
            }
        }
    }
    void verbAgreesWithTheCount() {
        QFETCH(int, noun);
        QFETCH(qint64, count);
        QFETCH(QString, now);
        QFETCH(QString, future);
        const PluralNoun nouns[] = {PlotsNoun(), RecordsNoun(), MunicipalitiesNoun()};
        // The participle is given in its masculine form, and the noun supplies the ending for the
        // count: "удален", "удалена", "удалено" or "удалены". The phrase is built in the order
        // verb, count, noun.
        QCOMPARE(nouns[noun].countedAfter(Participle(QStringLiteral("удален")), count), now);
        QCOMPARE(nouns[noun].countedAfter(FutureParticiple(QStringLiteral("удален")), count), future);
    }

    // A break is written as || or as a line end and becomes one blank. A hyphen right after a
    // letter and before a break or blank marks a divided word: it goes together with the gap, and
    // the two halves are joined.
    void oneLineTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("flat");
        QTest::newRow("label lines") << "КЛАДР||населенного||пункта"
                                     << "КЛАДР населенного пункта";
        QTest::newRow("divided word") << "Код литологичес-||кого строения"
                                      << "Код литологического строения";
        // The carriage return and the line feed count as one break, and here the hyphen before
        // them removes it altogether.
        QTest::newRow("grid title") << "Агропод-\r\nзона"
                                    << "Агроподзона";
        QTest::newRow("bare line end") << "Площадь\n(м2)"
                                       << "Площадь (м2)";
        QTest::newRow("divided inside a line") << "Наименова- ние||участка"
                                               << "Наименование участка";
        // A dash between words is no hyphen: it stays, also at a break.
        QTest::newRow("dash between blanks") << "Стоимость - всего"
                                             << "Стоимость - всего";
        QTest::newRow("dash before a break") << "Стоимость -||всего"
                                             << "Стоимость - всего";
        // A letter follows this hyphen directly, so it belongs to the word and stays; only the
        // break after the word turns into a blank.
        QTest::newRow("hyphen inside a word") << "Северо-западный||район"
                                              << "Северо-западный район";
    }
    void oneLineTitle() {
        QFETCH(QString, title);
        QFETCH(QString, flat);
        QCOMPARE(OneLineTitle(title), flat);
    }

    // A value is quoted whole up to 60 characters, otherwise its first 60 and "…"; a pair of
    // surrogates at the cut goes whole. UTF-8 is cut alike, also far beyond what is converted.
    void echoedValue_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("echoed");
        const QString ellipsis(QChar(0x2026));
        const QString emoji = QString::fromUtf8("\U0001F600");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("short") << QStringLiteral("76:09:0000009:1") << QStringLiteral("76:09:0000009:1");
        QTest::newRow("just fits") << QString(60, u'Ж') << QString(60, u'Ж');
        QTest::newRow("one more") << QString(61, u'Ж') << QString(60, u'Ж') + ellipsis;
        // The pair takes units 60 and 61, so a cut after 60 would leave half of it. The whole pair
        // is dropped, and 59 characters remain before the ellipsis.
        QTest::newRow("pair at the cut") << QString(59, u'x') + emoji + u'y' << QString(59, u'x') + ellipsis;
        // Here the pair takes units 59 and 60 and just fits; only the y after it makes the value
        // too long.
        QTest::newRow("pair before the cut")
            << QString(58, u'x') + emoji + u'y' << QString(58, u'x') + emoji + ellipsis;
        // Over eight million characters, of which the quote needs 60: the three of "76:" and 57
        // zeros.
        QTest::newRow("huge") << QStringLiteral("76:") + QString(8 << 20, u'0')
                              << QStringLiteral("76:") + QString(57, u'0') + ellipsis;
        QTest::newRow("huge of pairs")
            << QString(200, u'Ж') + emoji.repeated(1 << 20) << QString(60, u'Ж') + ellipsis;
    }
    void echoedValue() {
        QFETCH(QString, value);
        QFETCH(QString, echoed);
        QCOMPARE(EchoedValue(value), echoed);
        // The UTF-8 overload must count the limit in UTF-16 units as well, not in bytes: 60
        // letters Ж are 120 bytes and still fit.
        QCOMPARE(EchoedValue(QByteArrayView(value.toUtf8())), echoed);
        // Dropping the first character moves the later ones to other byte offsets, so the UTF-8
        // cut is tried at a second alignment against the result for QString.
        QCOMPARE(EchoedValue(QByteArrayView(value.mid(1).toUtf8())), EchoedValue(value.mid(1)));
    }

    // The nine characters are those that Windows forbids in file names. One function puts an
    // underscore in place of each, the other removes them: 1/2 becomes 1_2 or 12.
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
    // Scrambling is its own inverse, so one function serves both ways. The length stays the same,
    // and a text that is not empty must change.
    void scramble() {
        QFETCH(QString, text);
        const QString scrambled = ScrambleText(text);
        QCOMPARE(scrambled.size(), text.size());
        if (!text.isEmpty()) QVERIFY(scrambled != text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            // With the upper byte kept, a high surrogate stays a high one and a low one stays low,
            // so pairs remain valid UTF-16.
            QCOMPARE(scrambled[i].unicode() & 0xFF00, text[i].unicode() & 0xFF00); // upper byte kept
            // A zero unit would end the text early wherever it is read as zero-terminated, so none
            // may arise from another character.
            QVERIFY(scrambled[i].unicode() != 0 || text[i].unicode() == 0);
        }
        QCOMPARE(ScrambleText(scrambled), text);
    }

    // The UTF-8 handed to SQLite is the UTF-8 Qt writes, within the room reserved for it.
    void utf8_data() {
        QTest::addColumn<QString>("text");
        // Builds a string from raw UTF-16 units, because the rows below need lone surrogates,
        // which valid UTF-8 cannot carry. The constructor copies the units, so the list may end
        // with the call.
        const auto units = [](std::initializer_list<char16_t> list) {
            return QString(reinterpret_cast<const QChar*>(list.begin()), qsizetype(list.size()));
        };
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("07:01:0000001:12, ул. 5");
        QTest::newRow("cyrillic") << QStringLiteral("Нежилое здание, кирпичные стены");
        QTest::newRow("three bytes") << QStringLiteral("€ 中文 \u0800\uFFFF");
        QTest::newRow("pair") << units({u'a', 0xD83D, 0xDE00, u'b', 0xDBFF, 0xDFFF});
        QTest::newRow("lone high") << units({u'a', 0xD800, u'b'});
        QTest::newRow("high at end") << units({u'a', 0xD800});
        QTest::newRow("lone low") << units({0xDC00, u'c'});
        // The first high surrogate stands alone, while the second forms a valid pair with the low
        // one after it. A writer that skips two units after an error would lose that pair.
        QTest::newRow("two highs") << units({0xD800, 0xD800, 0xDC00});
        // Values on both sides of each change in length: 7F takes one byte, 80 and 7FF two, 800
        // three. D7FF and E000 enclose the surrogates and are ordinary characters.
        QTest::newRow("borders") << units({0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000});
    }
    void utf8() {
        QFETCH(QString, text);
        // A stateless encoder treats a high surrogate at the end as an error at once. Otherwise it
        // would hold it back for a next call, and the row "high at end" would lack its bytes.
        QStringEncoder qt(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        QByteArray expected(qt.requiredSpace(text.size()), '\0');
        expected.resize(qt.appendToBuffer(expected.data(), text) - expected.data());
        QByteArray written(Utf8Capacity(text.size()), '\0');
        // The writer returns the end of what it wrote, and the array is cut from the reserved room
        // to that length.
        written.resize(AppendUtf8(written.data(), text) - written.data());
        QCOMPARE(written.toHex(' '), expected.toHex(' '));
    }
};

QTEST_APPLESS_MAIN(TestTexts)
#include "tst_texts.moc"
