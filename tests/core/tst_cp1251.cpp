/*
 * Checks the conversion between Windows-1251 bytes and QString in both directions. Bytes must
 * survive decoding and encoding unchanged, while characters outside the code page turn into
 * decimal character references when encoded. IsCp1251Encodable is tested along with both cases,
 * since it has to tell in advance whether such references will appear.
 */
#include "common/core/Cp1251.h"

#include <QtTest>

class TestCp1251 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The standard table leaves byte 0x98 unassigned, yet it too must decode to one character that
    // encodes back to the same byte; a common replacement character would break the round trip.
    void everyByteRoundTrips() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += static_cast<char>(b);
        const QString text = DecodeCp1251(all);
        QCOMPARE(text.size(), 256);
        QVERIFY(IsCp1251Encodable(text));
        QCOMPARE(EncodeCp1251(text), all);
    }

    void knownBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("ascii") << QByteArray("Parcel 12:34") << QStringLiteral("Parcel 12:34");
        QTest::newRow("alphabet ends") << QByteArray("\xC0\xDF\xE0\xFF") << QStringLiteral("АЯая");
        // These two letters lie outside the unbroken run from 0xC0 to 0xFF that holds the rest of
        // the Russian alphabet.
        QTest::newRow("yo") << QByteArray("\xA8\xB8") << QStringLiteral("Ёё");
        QTest::newRow("numero, nbsp, quotes")
            << QByteArray("\xB9\xA0\xAB\xBB") << QString::fromUtf8("№\u00A0«»");
        QTest::newRow("euro, dashes") << QByteArray("\x88\x96\x97") << QString::fromUtf8("€–—");
        QTest::newRow("ukrainian") << QByteArray("\xA5\xB4\xAA\xBA\xAF\xBF\xB2\xB3")
                                   << QString::fromUtf8("ҐґЄєЇїІі");
    }
    void knownBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeCp1251(bytes), text);
        QCOMPARE(EncodeCp1251(text), bytes);
    }

    void unencodableBecomesReference_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("latin e acute") << QString::fromUtf8("caf\u00E9") << QByteArray("caf&#233;");
        QTest::newRow("greek inside russian")
            << QString::fromUtf8("Дом \u03A9") << QByteArray("\xC4\xEE\xEC &#937;");
        // U+1F600 takes two QChars in the string but must give a single reference, 128512, and not
        // one for each surrogate.
        QTest::newRow("astral, one reference")
            << QString::fromUtf8("a\U0001F600b") << QByteArray("a&#128512;b");
        // A surrogate without its partner is no character, so it is written as U+FFFD, which is
        // 65533.
        QTest::newRow("lone high surrogate")
            << (QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y")) << QByteArray("x&#65533;y");
        QTest::newRow("lone low surrogate at end") << QString(QChar(0xDC00)) << QByteArray("&#65533;");
    }
    void unencodableBecomesReference() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeCp1251(text), bytes);
        QVERIFY(!IsCp1251Encodable(text));
    }
};

QTEST_APPLESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
