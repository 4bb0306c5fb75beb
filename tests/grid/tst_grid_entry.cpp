// A double-click on a cell of an editable grid asks for the caret where it points, whether the
// grid keeps its editor open or the double-click's second press opens it; typing then inserts.
#include "GridFixture.h"

#include "tests/fixtures/GridGestures.h"

#include <QtTest>

class TestGridEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Plot 1 has 989,50.
    void aDoubleClickPutsTheCaretWhereItPoints_data() {
        QTest::addColumn<bool>("alwaysShown");
        QTest::newRow("editor opened by the second press") << false;
        QTest::newRow("editor always shown") << true;
    }
    void aDoubleClickPutsTheCaretWhereItPoints() {
        QFETCH(bool, alwaysShown);
        GridFixture f;
        if (alwaysShown) f.grid->SetOptions(f.grid->OptionsCopy | goAlwaysShowEditor);
        QCOMPARE(f.plots.fieldByName(QStringLiteral("Area"))->displayText(), QStringLiteral("989,50"));
        QCOMPARE(EnterCellByGesture(f.grid.get(), "Area", CellGesture::DoubleClick, 2, QStringLiteral("7")),
                 QStringLiteral("9879,50"));
        LeaveRecordToPost(f.grid.get());
        QCOMPARE(f.conn.scalar(QStringLiteral("SELECT Area FROM Parcels WHERE ID = 1")).toDouble(), 9879.5);
    }
};

QTEST_MAIN(TestGridEntry)
#include "tst_grid_entry.moc"
