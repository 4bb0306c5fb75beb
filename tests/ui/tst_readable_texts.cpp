// Texts a user reads in full: the lines of an import's protocol and a value in a bound edit.
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/ui/DBEdit.h"
#include "common/ui/ProtocolFile.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

class TestReadableTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every line is drawn whole however long, and the list scrolls sideways to its end: the
    // rows keep one size, the widest line's, also when it comes after shorter ones and in a
    // later batch, and a list emptied for the next run measures anew.
    void protocolLinesAreReadWhole() {
        QListWidget list;
        list.setUniformItemSizes(true);
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QString longLine = QStringLiteral("Строка 17: участок 76:02:0000001:0002 не загружен: ") +
                                 QString(60, u'ж') + QStringLiteral(" (конец)");
        AppendProtocolLines(&list, {QStringLiteral("Начало загрузки")});
        AppendProtocolLines(&list, {QStringLiteral("Строка 2"), longLine, QStringLiteral("Конец")});
        const int needed = list.fontMetrics().horizontalAdvance(longLine);
        QTRY_VERIFY2(list.visualItemRect(list.item(2)).width() >= needed, qPrintable(QStringLiteral("%1 < %2, hint %3").arg(list.visualItemRect(list.item(2)).width()).arg(needed).arg(list.item(0)->sizeHint().width())));
        QCOMPARE(list.textElideMode(), Qt::ElideNone);
        QTRY_VERIFY(list.horizontalScrollBar()->maximum() > 0);

        list.clear();
        AppendProtocolLines(&list, {QStringLiteral("Начало"), longLine.left(80)});
        QTRY_VERIFY(list.visualItemRect(list.item(1)).width() >=
                list.fontMetrics().horizontalAdvance(longLine.left(80)));
    }

    // A bound edit shows a long value from its start.
    void boundEditShowsTheStartOfALongValue() {
        QTemporaryDir dir;
        db::Connection conn(dir.filePath(QStringLiteral("t.db")), db::OpenMode::Create);
        conn.exec(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY, Name TEXT)"));
        const QString name = QStringLiteral("Государственное бюджетное учреждение Ярославской области «Центр "
                                            "кадастровой оценки, рекламы и торгов»");
        conn.execute(QStringLiteral("INSERT INTO T VALUES (1, ?)"), {name});
        db::TDataSet ds;
        ds.setConnection(&conn);
        ds.setCommandText(QStringLiteral("SELECT ID, Name FROM T"));
        ds.open();
        TDBEdit edit;
        edit.resize(200, 24);
        edit.SetDataField(&ds, QStringLiteral("Name"));
        edit.Refresh();
        QCOMPARE(edit.text(), name);
        QCOMPARE(edit.cursorPosition(), 0);
    }
};

QTEST_MAIN(TestReadableTexts)
#include "tst_readable_texts.moc"
