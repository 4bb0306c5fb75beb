// Texts a user reads in full: the lines of an import's protocol, a value in a bound edit and a
// row a list cuts.
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/ui/DBEdit.h"
#include "common/ui/ListItemHints.h"
#include "common/ui/ProtocolFile.h"

#include <QHelpEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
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

    // A row the list cuts shows its whole text as the hint under the pointer, a row that fits
    // none. The list then goes while its hint still shows: the hinter must not ask the dying list
    // for anything (the sanitizer build sees it; a plain build cannot).
    void cutRowShowsItsHintUntilTheListGoes() {
        auto* list = new QListWidget;
        list->setTextElideMode(Qt::ElideNone);
        list->resize(120, 100);
        const QString longName = QStringLiteral("Кадастровая стоимость земельного участка, руб.");
        list->addItems({longName, QStringLiteral("Площадь")});
        HintCutListItems(list);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QWidget* viewport = list->viewport();
        const auto askHint = [&](int row) {
            const QPoint pos = list->visualItemRect(list->item(row)).center();
            QHelpEvent help(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
            QCoreApplication::sendEvent(viewport, &help);
        };
        askHint(1);
        QVERIFY(!QToolTip::isVisible());
        askHint(0);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), longName);
        delete list;
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

QTEST_MAIN(TestReadableTexts)
#include "tst_readable_texts.moc"
