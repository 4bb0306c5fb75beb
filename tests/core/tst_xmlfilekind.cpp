/*
 * Checks how XML files are told apart by their first bytes, and how a document type definition
 * before the root element is found. The kinds are first checked on byte arrays, then through files
 * on disk, where reading, encoding and missing files come into play. Land and building lists have
 * separate functions that may give different kinds for the same head; -1 means that the file is
 * not recognised.
 */
#include "common/core/XmlFileKind.h"

#include <QtTest>

class TestXmlFileKind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kinds_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("land");
        QTest::addColumn<int>("building");
        const QByteArray decl = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";
        QTest::newRow("version 01") << decl + "<ListForRating Version=\"01\">" << 1 << 1;
        QTest::newRow("version 01.1") << decl + "<ListForRating Version=\"01.1\">" << 2 << 1;
        QTest::newRow("version 02") << decl + "<ListForRating Version=\"02\">" << 4 << 1;
        QTest::newRow("version 03") << decl + "<ListForRating Version=\"03\">" << 4 << 1;
        QTest::newRow("version 04") << decl + "<ListForRating Version=\"04\">" << 4 << 1;
        // The land kind depends on a known version, while the building kind needs only the element
        // name: version 05 gives -1 and 1.
        QTest::newRow("version 05") << decl + "<ListForRating Version=\"05\">" << -1 << 1;
        // The land kind finds the version only in double quotes.
        QTest::newRow("apostrophes") << decl + "<ListForRating Version='04'>" << -1 << 1;
        QTest::newRow("ground rating wins")
            << decl + "<Ground_Rating><ListForRating Version=\"04\">" << 0 << 0;
        QTest::newRow("other document") << decl + "<Cadastral_Cost_Dictionary Version=\"04\">" << -1 << -1;
        // The 200 blanks push the version out of the part examined, but the element name still
        // lies within it. In the next row the name is pushed out too, and both kinds fail.
        QTest::newRow("version beyond 200 bytes")
            << decl + "<ListForRating " + QByteArray(200, ' ') + "Version=\"04\">" << -1 << 1;
        QTest::newRow("name beyond 200 bytes")
            << QByteArray(200, ' ') + "<ListForRating Version=\"04\">" << -1 << -1;
        // The length is given because a QByteArray made from the bare literal would end at the
        // zero and lose the element after it.
        QTest::newRow("zero byte ends the text")
            << QByteArray("<a>\0<ListForRating Version=\"04\">", 33) << -1 << -1;
        QTest::newRow("empty") << QByteArray() << -1 << -1;
    }
    void kinds() {
        QFETCH(QByteArray, head);
        QFETCH(int, land);
        QFETCH(int, building);
        QCOMPARE(LandXMLKindOfHead(head), land);
        QCOMPARE(BuildingXMLKindOfHead(head), building);
    }

    void files() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file object closes when the lambda returns, so the bytes are on disk before the name
        // is used. An empty name tells that the file could not be opened.
        auto write = [&dir](const QString& name, const QByteArray& bytes) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly)) return QString();
            f.write(bytes);
            return f.fileName();
        };
        const QString v04 =
            write("v04.xml", "<?xml version=\"1.0\"?><ListForRating Version=\"04\"><Objects/>");
        QCOMPARE(GetXMLFileKind(v04), 4);
        QCOMPARE(GetBuildingXMLFileKind(v04), 1);

        // The tag has 28 characters, thus 56 bytes in UTF-16. Each letter is followed by a zero
        // byte, so the name is not found as plain bytes. The raw view copies nothing, but the
        // literal lives on and the sum makes its own copy.
        const QString utf16 = write(
            "u16.xml", QByteArray("\xFF\xFE", 2) +
                           QByteArray::fromRawData(
                               reinterpret_cast<const char*>(u"<ListForRating Version=\"04\">"), 2 * 28));
        QCOMPARE(GetXMLFileKind(utf16), -1);
        QCOMPARE(GetBuildingXMLFileKind(utf16), -1);

        QCOMPARE(GetXMLFileKind(dir.filePath("missing.xml")), -1);
        QCOMPARE(GetBuildingXMLFileKind(dir.path()), -1); // a folder is no file
    }

    // Only what stands before the first element counts, however long (the scan reads the file in
    // chunks of 64 KiB); a definition named in a comment or a value is none.
    void doctypeInTheProlog_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("holds");
        const QByteArray decl = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";
        const QByteArray root = "<ListForRating Version=\"04\"/>";
        QTest::newRow("none") << decl + root << false;
        QTest::newRow("after the declaration") << decl + "<!DOCTYPE ListForRating>" + root << true;
        QTest::newRow("first, after a byte order mark") << "\xEF\xBB\xBF<!DOCTYPE a [<!ENTITY e \"x\">]>" + root << true;
        QTest::newRow("after comments, instructions and blanks")
            << decl + "<!-- <ListForRating> -->\n\t<?pi a?>\r\n  <!DOCTYPE ListForRating>" + root << true;
        // 200000 characters are more than three chunks of 65536, so the end of the comment and the
        // definition are found only in the fourth.
        QTest::newRow("after a comment longer than a chunk")
            << decl + "<!--" + QByteArray(200000, 'a') + "-->" + "<!DOCTYPE a>" + root << true;
        QTest::newRow("named in a comment") << decl + "<!-- <!DOCTYPE a> -->" + root << false;
        QTest::newRow("inside the root") << decl + root + "<!DOCTYPE a>" << false;
        // XML keywords are case-sensitive.
        QTest::newRow("lower case is no definition") << decl + "<!doctype a>" + root << false;
        QTest::newRow("a comment never closed") << decl + "<!-- <!DOCTYPE a>" << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void doctypeInTheProlog() {
        QFETCH(QByteArray, text);
        QFETCH(bool, holds);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("list.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing writes out what is still buffered; the function opens the file anew by its name.
        file.close();
        QCOMPARE(XMLFileHoldsDoctype(file.fileName()), holds);
    }
};

QTEST_MAIN(TestXmlFileKind)
#include "tst_xmlfilekind.moc"
