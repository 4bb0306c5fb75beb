/*
 * Exercises the grid's item model through the grid, the dataset and the Qt view, checking that all
 * three agree. Three tests build a GridFixture with a given number of plots and drive its dataset;
 * the last runs a bare grid on cells, arrays and key presses. Model rows count data from 0, while
 * dataset record numbers count from 1 and the grid's own rows include the fixed ones. Tests share
 * no state, since each makes its own grid.
 */
#include "GridFixture.h"

#include "common/grid/VantGridModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

// The grid's item model stays consistent through everything the dataset does.
class TestGridModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modelFollowsTheDataSet() {
        GridFixture f(40);
        // The tester listens to the model's signals from here on and turns a broken row or index
        // notification into a test failure, so it must exist before the dataset changes.
        QAbstractItemModelTester tester(f.grid->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
        QCOMPARE(f.grid->Model()->rowCount(), 40);
        f.plots.setIndexFieldNames(QStringLiteral("Area ASC"));
        QCOMPARE(f.grid->Model()->index(0, GridFixture::cArea).data().toString(), QStringLiteral("580,00"));
        // The unposted record already takes a row, 40 to 41; posting it must not add a second one.
        f.plots.insert();
        QCOMPARE(f.grid->Model()->rowCount(), 41);
        f.plots.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("новый"));
        QCOMPARE(f.plots.post(), db::TDataSet::Outcome::Done);
        QCOMPARE(f.grid->Model()->rowCount(), 41);
        QCOMPARE(f.plots.deleteRecord(), db::TDataSet::Outcome::Done);
        QCOMPARE(f.grid->Model()->rowCount(), 40);
        f.plots.setFilter(QStringLiteral("Floors = ?"), {1});
        QCOMPARE(f.grid->Model()->rowCount(), 10);
        // Closing empties the model but keeps the filter, so reopening gives 10 rows again, not
        // 40.
        f.plots.close();
        QCOMPARE(f.grid->Model()->rowCount(), 0);
        QVERIFY(f.grid->HintAt(QPoint(5, 5)).isEmpty());
        f.plots.open();
        QCOMPARE(f.grid->Model()->rowCount(), 10);
        f.grid->SetColCount(3);
        QCOMPARE(f.grid->Model()->columnCount(), 3);
    }

    // The view asks only for the rows on screen: a deep jump reads one page, not the table.
    void onlyRowsOnScreenAreRead() {
        GridFixture f(3000);
        int reads = 0;
        // The handler leaves the text alone and only counts calls. It is set before the grid is
        // shown, so the first page counts too.
        f.plots.fieldByName(QStringLiteral("Note"))->setOnGetText([&](db::TField&, QString&, bool) {
            ++reads;
        });
        f.grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
        f.plots.last();
        QCoreApplication::processEvents();
        f.grid->View()->viewport()->repaint();
        QCOMPARE(f.grid->View()->currentIndex().row(), 2999);
        // The lower bound proves the handler ran at all; the upper one is far below the 3000 calls
        // a full read would take.
        QVERIFY2(reads > 0 && reads < 200, qPrintable(QString::number(reads)));
    }

    // Reading cells moves nothing: not the dataset's record, not the grid's, not the view's
    // current cell. A value-source column shows each row's own element and edits the current
    // record's.
    void readingCellsMovesNothing() {
        GridFixture f(30);
        QAbstractItemModelTester tester(f.grid->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        int values[30];
        for (int i = 0; i < 30; ++i)
            values[i] = (i + 1) * 10;
        TVantField& column = f.grid->Column(GridFixture::cNote).Field;
        column.SetField(nullptr);
        column.SetKind(VantKind::ValueSource);
        // The array must outlive the column's use of it: SetText below writes straight into it.
        column.SetValueSource({&values[0], 30}, 1);
        f.grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
        f.plots.setRecNo(7);
        // The spy starts after setRecNo, so that deliberate move is not counted.
        QSignalSpy scrolled(&f.plots, &db::TDataSet::dataSetScrolled);
        const QModelIndex current = f.grid->View()->currentIndex();
        TVantGridModel* model = f.grid->Model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QCOMPARE(model->index(row, GridFixture::cNote).data().toString(), QString::number(values[row]));
            QCOMPARE(model->index(row, GridFixture::cNo).data().toString(), QString::number(row + 1));
        }
        f.grid->View()->viewport()->repaint();
        QCOMPARE(scrolled.count(), 0);
        QCOMPARE(f.plots.recNo(), 7);
        QCOMPARE(f.grid->RecordIndex(), 6);
        QCOMPARE(f.grid->View()->currentIndex(), current);
        // Record 7 is element 6, which holds (6 + 1) * 10 = 70.
        QCOMPARE(column.GetText(), QStringLiteral("70"));
        column.SetText(QStringLiteral("75"));
        QCOMPARE(values[6], 75);
        QCOMPARE(model->index(6, GridFixture::cNote).data().toString(), QStringLiteral("75"));
    }

    void stringGridWithoutDataSet() {
        TVantDBGrid grid;
        QAbstractItemModelTester tester(grid.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.SetColCount(3);
        grid.SetFixedRows(2);
        // Row count includes the two fixed rows, leaving 4 for the model.
        grid.SetRowCount(2 + 4);
        QCOMPARE(grid.Model()->rowCount(), 4);
        grid.SetColWidth(2, 30);
        grid.SetDefaultColWidth(80); // every column, as a string grid does
        QCOMPARE(grid.GetColWidth(2), 80);
        grid.SetColCount(4);
        QCOMPARE(grid.GetColWidth(3), 80);
        grid.SetColCount(3);
        // Arguments are column, then grid row: row 3 less 2 fixed rows is model row 1.
        grid.SetCells(1, 3, QStringLiteral("ячейка"));
        QCOMPARE(grid.Model()->index(1, 1).data().toString(), QStringLiteral("ячейка"));
        grid.Column(0).Field.SetKind(VantKind::RowNumber);
        QCOMPARE(grid.Model()->index(3, 0).data().toString(), QStringLiteral("4"));
        grid.SetRow(4);
        QCOMPARE(grid.GetRow(), 4);
        grid.SetRow(1); // inside the header: ignored
        QCOMPARE(grid.GetRow(), 4);
        // A value-source column edits the element of the current data row.
        int values[4] = {1, 2, 3, 4};
        grid.Column(2).Field.SetKind(VantKind::ValueSource);
        grid.Column(2).Field.SetValueSource({&values[0], 4}, 1);
        // Grid row 4 is data row 2, hence the third element, 3.
        QCOMPARE(grid.Column(2).Field.GetText(), QStringLiteral("3"));
        QCOMPARE(grid.Model()->index(0, 2).data().toString(), QStringLiteral("1"));
        // The view's own keys move the grid's cell, never into the fixed column or the footer.
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.SetCol(1);
        // Each entry is a key and the row and column expected after it. Steps build on each other
        // from row 4, column 1: the second Down stays on 5, the last row, and Left stays on column
        // 1.
        for (const auto& [key, row, col] : {std::tuple{Qt::Key_Down, 5, 1},
                                            {Qt::Key_Down, 5, 1},
                                            {Qt::Key_Left, 5, 1},
                                            {Qt::Key_Right, 5, 2},
                                            {Qt::Key_Up, 4, 2}}) {
            QTest::keyClick(grid.View(), key);
            QCOMPARE(grid.GetRow(), row);
            QCOMPARE(grid.Col(), col);
            QCOMPARE(grid.View()->currentIndex().column(), col);
        }
    }
};

// QTEST_MAIN creates the application object that widgets need; the moc include follows because the
// Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestGridModel)
#include "tst_grid_model.moc"
