/*
 * Drives the database grid as a user would, with keys, clicks and wheel turns, and checks the
 * dataset, the database, the editor and the painted pixels afterwards. Each test gets a new
 * fixture of 30 plots, so record numbers, IDs and areas are known in advance. Two ways of counting
 * rows meet here: the model's rows start at 0 with the first record, while the grid's own rows
 * start with the three header rows and end with the footer. Message boxes are replaced by scripted
 * ones where an edit or a deletion may ask or complain.
 */
#include "GridFixture.h"

#include "common/db/SqlError.h"
#include "common/dialogs/formTableView.h"
#include "common/grid/VantGridModel.h"
#include "common/grid/VantHeaderView.h"
#include "common/grid/VantInplaceEdit.h"
#include "common/ui/AppMessageBox.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Types a text of any script into a widget, one key event per character.
void typeText(QWidget* widget, const QString& text) {
    // The character travels only in the event's text and the key code stays unknown, so Cyrillic
    // letters take the same way as digits and signs. Events go straight to the given widget, which
    // decides whether a test types on the grid or in its editor.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Reads the current record's value without the display format: an area is "685" here where the
// cell shows two decimals.
QString fieldText(db::TDataSet& ds, const char* name) {
    return ds.fieldByName(QString::fromLatin1(name))->asString();
}

// Dark pixels in one row of an image segment.
int darkPixels(const QImage& img, int y, int x1, int x2) {
    // Both ends are counted, so right - 9 to right - 2 means eight pixels. Comparing two such rows
    // tells which way a small triangle points.
    int n = 0;
    for (int x = x1; x <= x2; ++x)
        n += qGray(img.pixel(x, y)) < 128;
    return n;
}

} // namespace

// The private helpers are plain methods and not slots, so Qt Test does not run them as tests. They
// all go through the current fixture, and record n of the dataset is row n - 1 in the helpers that
// take a data row.
class TestGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<GridFixture> f;
    // Fetched anew at each use because some tests replace the fixture; a reference kept across
    // that would point to a destroyed grid.
    TVantDBGrid& grid() { return *f->grid; }

    // Keys go to the inner table view, not to an open editor; tests that mean the editor send to
    // its line edit instead.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(grid().View(), Qt::Key(k), mods);
    }
    // The point is in the coordinates of the view's viewport, as HintAt and the mouse helpers
    // expect. An index that is not in sight gives no usable point.
    QPoint cellCenter(int col, int dataRow) {
        return grid().View()->visualRect(grid().Model()->index(dataRow, col)).center();
    }
    void clickCell(int col, int dataRow) {
        QTest::mouseClick(grid().View()->viewport(), Qt::LeftButton, {}, cellCenter(col, dataRow));
    }
    // Clicks the header cell (col, header row) in the middle of its own rectangle.
    void clickHeader(int col, int row) {
        // The header is one widget with a single row of sections, so its rows exist only as
        // heights. For row 2 the point lies below the heights of rows 0 and 1, plus half the
        // height of row 2.
        auto* header = grid().View()->horizontalHeader();
        int y = 0;
        for (int r = 0; r < row; ++r)
            y += grid().RowHeight(r);
        const QPoint p(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                       y + grid().RowHeight(row) / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, p);
    }
    // Opens the editor on a column of the current record and replaces its text.
    void typeInto(int col, const QString& text) {
        // A failed QVERIFY in here leaves only this helper, not the calling test. The typed text
        // replaces the selected one, but an empty text sends no key and leaves the old text in
        // place, so a caller that wants an empty cell has to clear it itself.
        grid().SetCol(col);
        grid().ShowEditor();
        QVERIFY(grid().EditorVisible());
        QLineEdit* edit = grid().Editor()->LineEdit();
        edit->selectAll();
        typeText(edit, text);
    }

    // The grid's own vertical bar, which stands for the records.
    QScrollBar* recordBar() {
        // The inner table view has a vertical bar of its own; searching direct children only keeps
        // that one out.
        for (QScrollBar* bar : grid().findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->orientation() == Qt::Vertical) return bar;
        return nullptr;
    }
    // The current record's row lies wholly inside the view.
    bool currentRowOnScreen() {
        QTableView* view = grid().View();
        // The whole cell rectangle has to lie inside, so a current column cut at the side fails
        // this check as well as a cut row.
        return view->viewport()->rect().contains(view->visualRect(view->currentIndex()));
    }
    // One wheel notch is 120 units, negative when turned towards the user. The event is handled
    // before sendEvent returns, so the result can be checked at once.
    static void turnWheel(QWidget* target, int delta) {
        const QPointF at(5, 5);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
    }

private Q_SLOTS:
    void init() {
        f = std::make_unique<GridFixture>();
        grid().show();
        // Section positions, cell rectangles and grabbed pictures are only meaningful once the
        // window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
    }
    void cleanup() { f.reset(); }

    // --- columns, header and footer ------------------------------------------------------

    void headerMergesRecordAnchorAndSpan() {
        TVantHeader h;
        // A header on its own, without a grid: three rows and six columns. The title row is the
        // last one.
        h.Rebuild(3, 6);
        QCOMPARE(h.TitleRow, 2);
        h.MergeCells(0, 1, 0, 1);
        for (int row : {0, 1}) {
            const TVantHeaderColumn* c = h.Cell(0, row);
            QCOMPARE(c->Left, 0);
            QCOMPARE(c->Top, 0);
            QCOMPARE(c->Right, 0);
            QCOMPARE(c->Bottom, 1);
            QCOMPARE(h.GetCellSpan(0, row), std::make_pair(0, 1));
            // Both cells report the bounds and extents of the span, but the one that holds its
            // text is the bottom cell, (0, 1), which is also the one passed to MergeCells.
            QCOMPARE(h.Anchor(0, row), h.Cell(0, 1));
        }
        // Over columns 2..4, rows 0..1: every covered cell leads to the anchor.
        h.MergeCells(2, 1, 2, 1);
        QCOMPARE(h.GetCellSpan(2, 1), std::make_pair(2, 1));
        for (int c = 2; c <= 4; ++c)
            for (int r = 0; r <= 1; ++r)
                QCOMPARE(h.Anchor(c, r), h.Cell(2, 1));
        // Merging the anchor again with other extents dissolves the old span first.
        h.MergeCells(2, 1, 0, 0);
        // Cell (4, 0) is its own anchor again. If the old span were left behind, it would still
        // lead to (2, 1) and not be drawn by itself.
        QCOMPARE(h.Anchor(4, 0), h.Cell(4, 0));
        QCOMPARE(h.GetCellSpan(2, 1), std::make_pair(0, 0));
        // A span reaching out of the header is clipped.
        h.MergeCells(5, 0, 3, 2);
        // Column 5 is the last and row 0 the top, so nothing is left of three more columns and two
        // more rows up.
        QCOMPARE(h.GetCellSpan(5, 0), std::make_pair(0, 0));
    }

    void columnCountAndHeaderRowChangesRebuild() {
        QCOMPARE(grid().Header.TitleRow, 2);
        QCOMPARE(grid().Column(GridFixture::cCode).Field.GetTitle(),
                 QStringLiteral("КЛАДР\r\nнаселенного\r\nпункта"));
        // Setting the same count must be a no-op: pick lists, fields and header spans are set up
        // once and would otherwise be lost by a harmless repeated call.
        grid().SetColCount(GridFixture::cCount); // unchanged: settings stay
        QVERIFY(grid().Column(GridFixture::cUse).PickList);
        QCOMPARE(grid().Column(GridFixture::cArea).Field.FieldName, QStringLiteral("Area"));
        QCOMPARE(grid().Header.GetCellSpan(GridFixture::cArea, 1), std::make_pair(1, 1));
        grid().SetFixedRows(3); // unchanged too
        QVERIFY(grid().Column(GridFixture::cUse).PickList);
        // Another header row count rebuilds the header and starts the columns afresh.
        grid().SetFixedRows(2);
        QCOMPARE(grid().Header.TitleRow, 1);
        QCOMPARE(grid().Header.RowCount(), 2);
        QCOMPARE(grid().Header.GetCellSpan(GridFixture::cArea, 1), std::make_pair(0, 0));
        QVERIFY(!grid().Column(GridFixture::cArea).Field.GetField());
        QVERIFY(!grid().Column(GridFixture::cUse).PickList);
        QVERIFY(grid().Column(GridFixture::cUse).KeyFieldName.isEmpty());
        QCOMPARE(grid().Column(GridFixture::cNo).Field.GetKind(), VantKind::Text);
        QCOMPARE(grid().Footer.ColCount(), int(GridFixture::cCount)); // the footer stays
        // The columns are blank after the change of header rows, so one gets a field again to show
        // that a new column count drops it too. This time header and footer both follow the count.
        grid().Column(1).Field.SetField(f->plots.fieldByName(QStringLiteral("Area")));
        grid().SetColCount(4);
        QVERIFY(!grid().Column(1).Field.GetField());
        QCOMPARE(grid().Column(1).Field.GetKind(), VantKind::Text);
        QCOMPARE(grid().Header.ColCount(), 4);
        QCOMPARE(grid().Header.RowCount(), 2);
        QCOMPARE(grid().Footer.ColCount(), 4);
        // With no column left there is no selected one, yet the call returns a reference, so it
        // has to lead to an empty field with default values.
        grid().SetColCount(0);
        const TVantField& empty = grid().GetSelectedField();
        QVERIFY(!empty.GetField());
        QCOMPARE(empty.GetKind(), 0);
        QCOMPARE(empty.GetAlignment(), 2);
    }

    void mergedHeaderSpanIsPaintedAsOneCell() {
        auto* header = grid().View()->horizontalHeader();
        // The title row, set 60 high, grows to the longest line of its turned title.
        const int titleHeight = grid().RowHeight(2);
        // The title is drawn turned, so the width of its longest line plus a margin of 6 becomes
        // the height the row needs. The 60 set by the fixture is only a minimum.
        QVERIFY(titleHeight >= header->fontMetrics().horizontalAdvance(QStringLiteral("населенного")) + 6);
        QVERIFY(titleHeight >= 60);
        QCOMPARE(header->height(), grid().RowHeight(0) + grid().RowHeight(1) + titleHeight);
        const QImage img = header->viewport()->grab().toImage();
        const int lineY = grid().RowHeight(0) - 1; // border under header row 0
        // The unmerged column of the code has its own border under row 0; the merged group and the
        // number column do not.
        const auto borderAt = [&](int col) {
            // Four pixels in from the section's left edge keeps clear of the vertical border. The
            // pixel on the border row is compared with one three rows lower: they differ where a
            // line is drawn and are equal inside a merged cell.
            const int x = header->sectionViewportPosition(col) + 4;
            return img.pixel(x, lineY) != img.pixel(x, lineY + 3);
        };
        QVERIFY(borderAt(GridFixture::cCode));
        QVERIFY(!borderAt(GridFixture::cArea));
        QVERIFY(!borderAt(GridFixture::cNo));
        // The turned title is taller than wide: its ink spans more rows than columns.
        const int x0 = header->sectionViewportPosition(GridFixture::cCode);
        const int w = header->sectionSize(GridFixture::cCode);
        const int top = grid().RowHeight(0) + grid().RowHeight(1);
        // The limits start inverted, so a cell without dark pixels leaves maxX at -1 and fails the
        // check after the loops. Staying two pixels inside the cell keeps its borders out of the
        // measured box.
        int minX = INT_MAX, maxX = -1, minY = INT_MAX, maxY = -1;
        for (int y = top + 2; y < top + titleHeight - 2; ++y)
            for (int x = x0 + 2; x < x0 + w - 2; ++x)
                if (qGray(img.pixel(x, y)) < 100) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        QVERIFY(maxX >= 0);
        QVERIFY2(maxY - minY > maxX - minX, "the vertical title is drawn turned");
    }

    // Hiding a column of a merged span (as the column chooser does) paints the whole span again:
    // its title is centred over the new width, so a part left unpainted would show a piece of the
    // old title beside a piece of the new one.
    void hidingAColumnRepaintsTheWholeSpan() {
        grid().show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid()));
        auto* header = static_cast<TVantHeaderView*>(grid().View()->horizontalHeader());
        // Collects the regions of all paint events the header gets. The filter returns false so
        // that the header still paints itself.
        struct PaintedRegion : QObject {
            QRegion region;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
                return false;
            }
        } painted;
        // Paint events still waiting from showing the grid are handled before the filter is
        // installed; otherwise they would cover the span and the test would pass without any
        // repaint by the hiding.
        QCoreApplication::processEvents();
        header->viewport()->installEventFilter(&painted);
        grid().SetColWidth(GridFixture::cFloors, -1);
        QCoreApplication::processEvents();
        // Taken after the hiding, so this is the span at its new width, covering header rows 0 and
        // 1 from the area to the floors column.
        const QRect span = header->SpanRect(GridFixture::cArea, GridFixture::cFloors, 0, 1);
        QVERIFY(!span.isEmpty());
        QVERIFY2(painted.region.contains(span), "a part of the span was left as it was");
        header->viewport()->removeEventFilter(&painted);
    }

    void footerSpansAndIsNeverCurrent() {
        // Cell 1 is covered by the merge that starts in column 0, and a covered cell reports the
        // extents of its anchor: one more column, no more rows.
        QCOMPARE(grid().Footer.GetCellSpan(1, 0), std::make_pair(1, 0));
        QCOMPARE(grid().Footer.Anchor(1, 0)->Text, QStringLiteral("Итого"));
        const QRect merged = grid().CellRect(0, grid().GetRowCount() - 1);
        QVERIFY(!merged.isEmpty());
        // A click on the footer leaves the record and the editor alone.
        f->plots.setRecNo(3);
        // The footer is a child widget of its own, so the point is found in the grid's coordinates
        // and then mapped into the footer's.
        QWidget* footer = grid().childAt(merged.center());
        QVERIFY(footer);
        QTest::mouseClick(footer, Qt::LeftButton, {}, footer->mapFrom(&grid(), merged.center()));
        QCOMPARE(f->plots.recNo(), 3);
        QVERIFY(!grid().EditorVisible());
        // The keys stop on the last record: the footer is not a row.
        f->plots.last();
        key(Qt::Key_Down);
        QCOMPARE(f->plots.recNo(), 30);
        // Record 30 is data row 29 and lies below the fixed rows; the footer comes after it and is
        // not reached.
        QCOMPARE(grid().GetRow(), grid().GetFixedRows() + 29);
        // The layout copy an export reads has the footer and the header spans.
        const TVantGridLayout layout = grid().Layout();
        QCOMPARE(layout.Footer.Anchor(1, 0)->Text, QStringLiteral("Итого"));
        QCOMPARE(layout.Header.GetCellSpan(GridFixture::cArea, 1), std::make_pair(1, 1));
        QCOMPARE(layout.Columns[GridFixture::cArea].DisplayFormat, QStringLiteral("0.00"));
        QCOMPARE(layout.Columns[GridFixture::cArea].Width, grid().CharWidth() * 10);
    }

    void fixedColumnsStayWhileScrollingSideways() {
        // 420 pixels are too few for all the columns, so the grid has to scroll sideways.
        grid().resize(420, 420);
        QTest::qWait(0);
        auto* header = grid().View()->horizontalHeader();
        const int numberWidth = grid().GetColWidth(GridFixture::cNo);
        const int areaWidth = grid().GetColWidth(GridFixture::cArea);
        const int footerRow = grid().GetRowCount() - 1;
        // Header, data and footer are separate widgets that have to agree on where the number
        // column is. The footer is compared through CellRect with the first data row, since both
        // are then in the grid's coordinates.
        const auto numberAtLeft = [&] {
            QCOMPARE(header->sectionViewportPosition(GridFixture::cNo), 0);
            QCOMPARE(grid().View()->visualRect(grid().Model()->index(0, GridFixture::cNo)).left(), 0);
            QCOMPARE(grid().CellRect(GridFixture::cNo, footerRow).left(),
                     grid().CellRect(GridFixture::cNo, grid().GetFixedRows()).left());
        };
        f->plots.setRecNo(2);
        grid().SetCol(GridFixture::cArea);
        key(Qt::Key_End);
        QCOMPARE(grid().Col(), int(GridFixture::cNote));
        QVERIFY(grid().LeftCol() > GridFixture::cArea);
        numberAtLeft();
        // The current column is wholly in sight, the number column keeps its width, and columns
        // out of sight keep theirs (an export and the column chooser read them).
        const QRect current = grid().View()->visualRect(grid().View()->currentIndex());
        // The current cell must begin to the right of the fixed column; one that starts further
        // left would be partly hidden behind it.
        QVERIFY(current.left() >= numberWidth);
        QVERIFY(current.right() < grid().View()->viewport()->width());
        QCOMPARE(grid().GetColWidth(GridFixture::cNo), numberWidth);
        QCOMPARE(grid().GetColWidth(GridFixture::cArea), areaWidth);
        QCOMPARE(grid().Layout().Columns[GridFixture::cArea].Width, areaWidth);
        // A column scrolled out of sight has no rectangle although its width is still reported.
        // Code that treated an empty rectangle as a hidden column would take the two for the same.
        QVERIFY(grid().CellRect(GridFixture::cArea, grid().GetFixedRows()).isEmpty());
        // A click on the fixed number cell of another row moves neither record nor column.
        clickCell(GridFixture::cNo, 5);
        QCOMPARE(f->plots.recNo(), 2);
        QCOMPARE(grid().Col(), int(GridFixture::cNote));
        // The fixed cell of the current row is painted as the rest of that row.
        const QImage img = grid().View()->viewport()->grab().toImage();
        // Model row 1 is record 2, the current one. Its last pixel row but one is still
        // background, and three pixels lower lies the next row, whose fixed cell has the ordinary
        // button colour.
        const int y = grid().View()->visualRect(grid().Model()->index(1, 0)).bottom() - 1;
        QCOMPARE(img.pixelColor(1, y), grid().View()->palette().color(QPalette::ToolTipBase));
        QCOMPARE(img.pixelColor(1, y + 3), grid().View()->palette().color(QPalette::Button));
        // Back to the first column: everything is in sight again.
        key(Qt::Key_Home);
        QCOMPARE(grid().LeftCol(), grid().GetFixedCols());
        numberAtLeft();
        QCOMPARE(header->sectionViewportPosition(GridFixture::cCadNo), numberWidth);
        // Widening the grid until all columns fit leaves nothing to scroll.
        grid().SetLeftCol(GridFixture::cCode);
        QCOMPARE(grid().LeftCol(), int(GridFixture::cCode));
        grid().resize(1400, 420);
        QTest::qWait(0);
        QCOMPARE(grid().LeftCol(), grid().GetFixedCols());
        QVERIFY(!header->isSectionHidden(GridFixture::cArea));
    }

    // A title wider than its cell shows its beginning, as a spreadsheet cell does, whatever its
    // alignment: a centred title is then drawn exactly like a left-aligned one.
    void narrowTitlesKeepTheirStart() {
        auto* header = grid().View()->horizontalHeader();
        // Each call paints the header anew, so a change of alignment shows in the next picture
        // without a separate update.
        const auto headerCell = [&](int col) {
            const QImage img = header->viewport()->grab().toImage();
            return img.copy(header->sectionViewportPosition(col), 0, header->sectionSize(col), img.height());
        };
        TVantHeaderColumn* title = grid().GetHeaderCell(GridFixture::cNote, 2);
        // Alignment 2 is centred and 0 is left. Equal pictures mean that the centred title was
        // drawn from the left edge, which is expected only when it does not fit.
        const auto centredEqualsLeft = [&] {
            title->Alignment = 2;
            const QImage centred = headerCell(GridFixture::cNote);
            title->Alignment = 0;
            const QImage left = headerCell(GridFixture::cNote);
            return centred == left;
        };
        grid().SetColWidth(GridFixture::cNote, 200);
        QVERIFY(!centredEqualsLeft()); // the title fits: it is centred
        grid().SetColWidth(GridFixture::cNote, 30);
        QVERIFY(centredEqualsLeft());

        // The footer's "Итого" cut to the number column alone.
        grid().SetColWidth(GridFixture::cCadNo, -1);
        grid().SetColWidth(GridFixture::cNo, 20);
        QWidget* footer = grid().childAt(grid().CellRect(0, grid().GetRowCount() - 1).center());
        QVERIFY(footer);
        // CellRect is in the grid's coordinates, so it is moved by the footer's position before it
        // is used to cut the footer's own picture.
        const QRect cell = grid().CellRect(0, grid().GetRowCount() - 1).translated(-footer->pos());
        TVantFooterColumn* total = grid().Footer.Cell(0, 0);
        total->Alignment = 2;
        const QImage centred = footer->grab().toImage().copy(cell);
        total->Alignment = 0;
        QCOMPARE(footer->grab().toImage().copy(cell), centred);
    }

    void rowNumbersAreRecordNumbers() {
        // Record 25 has the area 1000 - 25 * 10.5 = 737.5, which the display format turns into
        // "737,50". Its number comes from the record position and not from a field.
        f->plots.setRecNo(25);
        QCOMPARE(grid().Model()->CellText(GridFixture::cNo, 24), QStringLiteral("25"));
        QCOMPARE(grid().Model()->CellText(GridFixture::cArea, 24), QStringLiteral("737,50"));
        QCOMPARE(grid().RecordIndex(), 24);
        QCOMPARE(grid().Column(GridFixture::cNo).Field.GetText(), QStringLiteral("25"));
    }

    // --- sorting --------------------------------------------------------------------------

    void headerClicksCycleThroughThreeSortStates() {
        QImage img;
        // Counts dark pixels in two rows near the bottom right corner of the area header, eight
        // and five pixels above its bottom. A triangle pointing up is narrower in the upper of the
        // two rows and one pointing down is wider there; no mark gives 0 in both.
        auto markRows = [&]() {
            auto* header = grid().View()->horizontalHeader();
            img = header->viewport()->grab().toImage();
            const int right = header->sectionViewportPosition(GridFixture::cArea) +
                              header->sectionSize(GridFixture::cArea) - 1;
            const int bottom = header->height() - 1;
            return std::make_pair(darkPixels(img, bottom - 8, right - 9, right - 2),
                                  darkPixels(img, bottom - 5, right - 9, right - 2));
        };
        QCOMPARE(markRows(), std::make_pair(0, 0));
        clickHeader(GridFixture::cArea, 2);
        QCOMPARE(grid().SortFieldName, QStringLiteral("Area"));
        QVERIFY(grid().SortAscending);
        QCOMPARE(f->plots.indexFieldNames(), QStringLiteral("Area ASC"));
        // After the sort the dataset stands on the first record of the new order: the smallest
        // area is that of plot 30, 1000 - 30 * 10.5 = 685. Descending, it is plot 1 with 989,5.
        QCOMPARE(fieldText(f->plots, "Area"), QStringLiteral("685"));
        auto up = markRows();
        QVERIFY2(up.first < up.second, "ascending mark points up");
        clickHeader(GridFixture::cArea, 1); // any header row of the column
        QVERIFY(!grid().SortAscending);
        QCOMPARE(fieldText(f->plots, "Area"), QStringLiteral("989,5"));
        auto down = markRows();
        QVERIFY2(down.first > down.second, "descending mark points down");
        clickHeader(GridFixture::cArea, 2);
        QVERIFY(grid().SortFieldName.isEmpty());
        QVERIFY(f->plots.indexFieldNames().isEmpty());
        QCOMPARE(markRows(), std::make_pair(0, 0));
        // Another column after a sort starts ascending there.
        clickHeader(GridFixture::cArea, 2);
        clickHeader(GridFixture::cFloors, 2);
        QCOMPARE(grid().SortFieldName, QStringLiteral("Floors"));
        QVERIFY(grid().SortAscending);
    }

    void sortFieldFollowsKeyFieldsAndAliases_data() {
        QTest::addColumn<bool>("building");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("expected");
        // The column shows CadastralNo2 but is sorted by CadastralNo: the profile replaces the
        // name of the shown field by the one to sort by.
        QTest::newRow("number sorts by normalised number")
            << false << int(GridFixture::cCadNo) << QString() << "CadastralNo";
        // A lookup text is not stored in the table, so there is nothing to sort by until the
        // column names a key field, as the next row does. Row numbers have no field at all.
        QTest::newRow("lookup without key field") << false << int(GridFixture::cUseKind) << QString() << "";
        QTest::newRow("lookup with key field") << false << int(GridFixture::cUseKind) << "UseID"
                                               << "UseID";
        QTest::newRow("row numbers") << false << int(GridFixture::cNo) << QString() << "";
        QTest::newRow("building: number") << true << int(GridFixture::cCadNo) << QString() << "CadastralNo";
    }
    void sortFieldFollowsKeyFieldsAndAliases() {
        QFETCH(bool, building);
        QFETCH(int, col);
        QFETCH(QString, keyField);
        QFETCH(QString, expected);
        // The profile is given at construction, so another one needs a whole new fixture, which
        // then has to be shown again.
        if (building) {
            f = std::make_unique<GridFixture>(30, TVantGridProfile::Building());
            grid().show();
        }
        grid().Column(col).KeyFieldName = keyField;
        grid().FixedCellClick(col, 2);
        QCOMPARE(grid().SortFieldName, expected);
        // Grid and dataset each keep the name of the sort field; they have to agree, also when
        // there is none.
        QCOMPARE(f->plots.sortFieldName(), expected);
    }

    void buildingSortsObjectTypeNameByItsId() {
        TVantGridProfile p = TVantGridProfile::Building();
        // Only the profile's name mapping is asked here, since the fixture's table has no object
        // type.
        QCOMPARE(p.SortName(QStringLiteral("ObjectTypeName")), QStringLiteral("ObjectTypeID"));
        QVERIFY(!p.MarkDuplicateNumbers);
        QVERIFY(TVantGridProfile::Land().MarkDuplicateNumbers);
    }

    void sortPostsTheEditedRowAndAsksOnSort() {
        typeInto(GridFixture::cNote, QStringLiteral("правка"));
        bool sorted = false;
        // Refusing the sort in OnSort leaves the ordering to the handler's owner. The grid still
        // posts the edited row first, remembers the column and direction for its mark and calls
        // OnSorted, but does not touch the dataset's order.
        grid().OnSort = [](TVantDBGrid*, int, bool& allow, bool, QString&) { allow = false; };
        grid().OnSorted = [&](TVantDBGrid*) { sorted = true; };
        grid().FixedCellClick(GridFixture::cArea, 2);
        QCOMPARE(f->plots.state(), db::TDataSet::State::Browse);
        QCOMPARE(f->conn.scalar(QStringLiteral("SELECT Note FROM Parcels WHERE ID = 1")).toString(),
                 QStringLiteral("правка"));
        QVERIFY(sorted);
        QCOMPARE(grid().SortFieldName, QStringLiteral("Area")); // the tab sorts by itself
        QVERIFY(f->plots.indexFieldNames().isEmpty());
    }

    void duplicateNumbersAreMarked() {
        // Model row 4 is record 5, whose stored number ends in "-1"; record 4 has none. Only the
        // number column answers the mark role, so the area of the same record stays unmarked.
        QVERIFY(grid().Model()->index(4, GridFixture::cCadNo).data(TVantGridModel::MarkRole).toBool());
        QVERIFY(!grid().Model()->index(3, GridFixture::cCadNo).data(TVantGridModel::MarkRole).toBool());
        QVERIFY(!grid().Model()->index(4, GridFixture::cArea).data(TVantGridModel::MarkRole).toBool());
    }

    // --- editing --------------------------------------------------------------------------

    void pickListWritesTextAndKey() {
        // Typed in lower case on purpose: the item is found regardless of case, its own spelling
        // is written to the text field and its ID, 3, to the key field. The lookup column follows
        // because it reads through the same key.
        typeInto(GridFixture::cUse, QStringLiteral("промышленность"));
        QVERIFY(grid().UpdateData());
        QCOMPARE(fieldText(f->plots, "UseName"), QStringLiteral("Промышленность"));
        QCOMPARE(fieldText(f->plots, "UseID"), QStringLiteral("3"));
        QCOMPARE(fieldText(f->plots, "UseKind"), QStringLiteral("Промышленность"));
        // Emptied: text and key are cleared.
        typeInto(GridFixture::cUse, QString());
        grid().Editor()->LineEdit()->clear();
        grid().Editor()->SetModified(true);
        QVERIFY(grid().UpdateData());
        QVERIFY(f->plots.fieldByName(QStringLiteral("UseID"))->isNull());
        QVERIFY(f->plots.fieldByName(QStringLiteral("UseName"))->isNull());
    }

    void pickListDropDownChoosesItem() {
        grid().SetCol(GridFixture::cUse);
        grid().ShowEditor();
        TVantInplaceEdit* editor = grid().Editor();
        QCOMPARE(editor->EditStyle(), TVantInplaceEdit::Style::PickList);
        editor->DropDown();
        QVERIFY(editor->ListVisible());
        QCOMPARE(editor->List()->count(), 3);
        editor->List()->setCurrentRow(1);
        // True takes the chosen item and writes text and key at once, without UpdateData; false
        // only closes the list.
        editor->CloseUp(true);
        QCOMPARE(fieldText(f->plots, "UseID"), QStringLiteral("2"));
        QCOMPARE(fieldText(f->plots, "UseName"), QStringLiteral("Сельхозугодья"));
        QCOMPARE(editor->Text(), QStringLiteral("Сельхозугодья"));
    }

    void refusedEditKeepsEditorAndSaysWhy_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        // One row for each reason to refuse: a text outside either kind of list, a text that is no
        // number, three decimals where "#####0.00" has two, and a minus where "+###" allows none.
        QTest::newRow("not in the pick list") << int(GridFixture::cUse) << "Лес"
                                              << "UseName";
        QTest::newRow("not a number") << int(GridFixture::cArea) << "12,5,1"
                                      << "Area";
        QTest::newRow("not in the lookup") << int(GridFixture::cUseKind) << "Лес"
                                           << "UseKind";
        QTest::newRow("more decimals than the format") << int(GridFixture::cArea) << "55,555"
                                                       << "Area";
        QTest::newRow("sign the format refuses") << int(GridFixture::cFloors) << "-5"
                                                 << "Floors";
    }
    void refusedEditKeepsEditorAndSaysWhy() {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, field);
        const QString before = f->plots.fieldByName(field)->asString();
        ScriptedMessageBoxes boxes;
        grid().SetCol(col);
        grid().ShowEditor();
        grid().Editor()->LineEdit()->setText(text); // pasted: no key filter
        grid().Editor()->SetModified(true);
        // Moving to the next record has to write the edit first. As that is refused, the move does
        // not happen: one message, the editor still open with the rejected text, and the field as
        // it was.
        key(Qt::Key_Down);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().flags, AppMsg::Error);
        QVERIFY(boxes.shown().first().text.contains(text.left(3)));
        QVERIFY(grid().EditorVisible());
        QCOMPARE(grid().Editor()->Text(), text);
        QCOMPARE(f->plots.recNo(), 1);
        QCOMPARE(f->plots.fieldByName(field)->asString(), before);
        // Leaving the grid is refused the same way: the focus goes back to the editor.
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* other = new QLineEdit(&form);
        layout->addWidget(other);
        layout->addWidget(&grid());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        grid().Editor()->setFocus();
        // Taking the focus away makes the grid try to write again, so a second message appears and
        // the focus returns. The user cannot leave with a value that was never stored.
        other->setFocus();
        QCOMPARE(boxes.shown().size(), 2);
        QVERIFY(grid().Editor()->LineEdit()->hasFocus());
        QCOMPARE(grid().Editor()->Text(), text);
        // Putting the grid into the layout made it a child of the form, which lives only as long
        // as this method. Left there, it would be deleted by the form and a second time by the
        // fixture.
        grid().setParent(nullptr); // the fixture owns it
    }

    void lookupColumnResolvesTextAndListKey() {
        typeInto(GridFixture::cUseKind, QStringLiteral("Сельхозугодья"));
        QCOMPARE(grid().Editor()->EditStyle(), TVantInplaceEdit::Style::PickList);
        QVERIFY(grid().Editor()->UseLookupList);
        QVERIFY(grid().UpdateData());
        QCOMPARE(fieldText(f->plots, "UseID"), QStringLiteral("2"));
        grid().Editor()->DropDown();
        QCOMPARE(grid().Editor()->List()->count(), 3);
        // The list opens on the item that belongs to the stored key: key 2 is the second entry,
        // row 1.
        QCOMPARE(grid().Editor()->List()->currentRow(), 1);
        grid().Editor()->List()->setCurrentRow(0);
        grid().Editor()->CloseUp(true);
        QCOMPARE(fieldText(f->plots, "UseID"), QStringLiteral("1"));
        QCOMPARE(grid().Editor()->Text(), QStringLiteral("Жилая застройка"));
        // An emptied lookup clears its key unless the key is required.
        f->plots.fieldByName(QStringLiteral("UseID"))->setRequired(true);
        grid().Editor()->LineEdit()->clear();
        grid().Editor()->SetModified(true);
        QVERIFY(grid().UpdateData());
        QCOMPARE(fieldText(f->plots, "UseID"), QStringLiteral("1"));
        f->plots.fieldByName(QStringLiteral("UseID"))->setRequired(false);
        grid().Editor()->SetModified(true);
        QVERIFY(grid().UpdateData());
        QVERIFY(f->plots.fieldByName(QStringLiteral("UseID"))->isNull());
    }

    // Only the lookup list hints, and only for rows whose text it cuts: the hint over its first
    // row and the tip shown there, with the editor as wide as its column.
    QPair<QString, QString> listHintOfFirstRow(int col, int width) {
        // The drop-down list takes its width from the editor, so the column's width decides
        // whether the texts are cut.
        grid().SetColWidth(col, width);
        grid().SetCol(col);
        grid().ShowEditor();
        TVantInplaceEdit* editor = grid().Editor();
        editor->DropDown();
        QListWidget* list = editor->List();
        const QPoint at = list->visualItemRect(list->item(0)).center();
        const QString hint = editor->LookupHintAt(at);
        // A tool-tip event sent by hand shows the tip at once instead of after the hovering delay.
        // Hint and tip are returned separately, since the text could be right and still not be
        // shown.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        // A point below the rows belongs to no item and must give no hint.
        if (!editor->LookupHintAt(QPoint(5, list->viewport()->height() + 50)).isEmpty()) return {};
        editor->CloseUp(false);
        return {hint, tip};
    }
    void lookupListHintsTextsWiderThanTheList() {
        const QString text = QStringLiteral("Жилая застройка");
        // The same text is cut at 40 pixels and fits at 400. The third case is just as narrow but
        // a pick list, which gives no hints.
        QCOMPARE(listHintOfFirstRow(GridFixture::cUseKind, 40), qMakePair(text, text));
        QCOMPARE(listHintOfFirstRow(GridFixture::cUseKind, 400), qMakePair(QString(), QString()));
        QCOMPARE(listHintOfFirstRow(GridFixture::cUse, 40), qMakePair(QString(), QString())); // pick list
    }

    void readOnlyColumnsOpenOnlyWithAnEditButton() {
        int clicks = 0;
        grid().OnEditButtonClick = [&](TVantDBGrid*) { ++clicks; };
        grid().Column(GridFixture::cCode).Field.SetReadOnly(true);
        grid().SetCol(GridFixture::cCode);
        key(Qt::Key_F2);
        QVERIFY(!grid().EditorVisible());
        grid().Column(GridFixture::cCode).ButtonStyle = 1;
        // Going to another column and back enters the cell again with its new button style; the
        // editor was refused on it before the button was set.
        grid().SetCol(GridFixture::cArea);
        grid().SetCol(GridFixture::cCode);
        key(Qt::Key_F2);
        QVERIFY(grid().EditorVisible());
        QCOMPARE(grid().Editor()->EditStyle(), TVantInplaceEdit::Style::Ellipsis);
        // The editor opens for the sake of its button alone: the text cannot be typed over, and
        // the button reports its click through OnEditButtonClick.
        QVERIFY(grid().Editor()->LineEdit()->isReadOnly());
        QTest::mouseClick(grid().Editor()->Button(), Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // A letter typed on a cell opens its editor and, where the cell can be edited, is its text;
    // a read-only cell with an edit button refuses it, on the grid and in the editor alike,
    // and stays as it was.
    void typedLetterGoesOnlyIntoCellsThatTakeIt_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("expected"); // the editor's text after "x" and "y"
        QTest::newRow("read-only with a button") << int(GridFixture::cCode) << true << ""; // as it was
        QTest::newRow("pick list") << int(GridFixture::cUse) << false << "xy";
        QTest::newRow("lookup list") << int(GridFixture::cUseKind) << false << "xy";
        QTest::newRow("plain") << int(GridFixture::cNote) << false << "xy";
    }
    void typedLetterGoesOnlyIntoCellsThatTakeIt() {
        QFETCH(int, col);
        QFETCH(bool, readOnly);
        QFETCH(QString, expected);
        TVantDataColumn& column = grid().Column(col);
        column.Field.SetReadOnly(readOnly);
        if (readOnly) column.ButtonStyle = 1;
        grid().SetCol(GridFixture::cArea);
        grid().SetCol(col);
        // Code is stored as an empty string in each plot, so the editor of the read-only row is
        // expected to stay empty, and any letter let through would show.
        const QString before = f->plots.fieldByName(column.Field.FieldName)->asString();
        // The first letter goes to the view and has to both open the editor and end up in it; the
        // second goes to the line edit. They take different paths through the code, and a
        // read-only cell must refuse both without putting the dataset into edit mode.
        typeText(grid().View(), QStringLiteral("x"));
        QVERIFY(grid().EditorVisible());
        typeText(grid().Editor()->LineEdit(), QStringLiteral("y"));
        QCOMPARE(grid().Editor()->Text(), expected);
        if (readOnly) {
            QCOMPARE(f->plots.state(), db::TDataSet::State::Browse);
            QCOMPARE(f->plots.fieldByName(column.Field.FieldName)->asString(), before);
        }
    }

    // A key is let through while the text it makes may still become a value: a sign, a decimal
    // comma or period waits for its digits. A key no digit could mend is swallowed in the words the
    // written text would be refused in, naming the field as the header does (the group it stands
    // under, then its title).
    void keyFilterFollowsSizeAndEditFormat_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message"); // empty: none shown
        // The fourteenth character exceeds the field's size and is dropped without a message,
        // unlike the keys refused by a number format below.
        QTest::newRow("text of size 13") << int(GridFixture::cCode) << "12345678901234"
                                         << "1234567890123" << "";
        // A lone minus passes even where negative numbers are refused, as it is not yet a number.
        // The refusal comes with the digit, in the next row, and leaves the minus in place.
        QTest::newRow("plus format: lone minus") << int(GridFixture::cFloors) << "-"
                                                 << "-" << "";
        QTest::newRow("plus format: negative") << int(GridFixture::cFloors) << "-5"
                                               << "-" << "«-5»: в поле «Характеристики. Этажи» не допускается отрицательное число";
        // "+###" has room for three digits, so 123 stands and the 4 is refused. The message quotes
        // the text as it would have become, not as it is.
        QTest::newRow("plus format: four digits")
            << int(GridFixture::cFloors) << "1234"
            << "123" << "«1234»: в поле «Характеристики. Этажи» допускается цифр до запятой не больше 3";
        QTest::newRow("integer: letter") << int(GridFixture::cFloors) << "1a"
                                         << "1"
                                         << "«1a» не является целым числом (поле «Характеристики. Этажи»)";
        QTest::newRow("integer: comma") << int(GridFixture::cFloors) << ","
                                        << ""
                                        << "«,» не является целым числом (поле «Характеристики. Этажи»)";
        QTest::newRow("float: places")
            << int(GridFixture::cArea) << "123456,123"
            << "123456,12" << "«123456,123»: в поле «Характеристики. Площадь» допускается знаков после запятой не больше 2";
        // "#####0" before the decimal point makes six places, so the seventh digit is refused.
        QTest::newRow("float: seventh digit")
            << int(GridFixture::cArea) << "1234567"
            << "123456" << "«1234567»: в поле «Характеристики. Площадь» допускается цифр до запятой не больше 6";
        // None of these may be stopped at any key on the way, so the expected text equals the
        // typed one. They include a sign or comma without digits, a period as decimal mark, and
        // blanks in front and between digits.
        for (const char* begun : {"-", "+", ",", ".5", "-,5", "+.5", " 5", "12 345,5"})
            QTest::newRow(qPrintable(QStringLiteral("float: %1").arg(QString::fromLatin1(begun))))
                << int(GridFixture::cArea) << begun << begun << "";
        QTest::newRow("float: two commas") << int(GridFixture::cArea) << "1,,"
                                           << "1,"
                                           << "«1,,» не является числом (поле «Характеристики. Площадь»)";
        QTest::newRow("float: sign after a digit")
            << int(GridFixture::cArea) << "1-"
            << "1"
            << "«1-» не является числом (поле «Характеристики. Площадь»)";
    }
    void keyFilterFollowsSizeAndEditFormat() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        ScriptedMessageBoxes boxes;
        grid().SetCol(col);
        grid().ShowEditor();
        QLineEdit* edit = grid().Editor()->LineEdit();
        edit->clear();
        typeText(edit, typed);
        QCOMPARE(edit->text(), expected);
        // The list of messages is compared whole, so a message for an earlier, acceptable key
        // would fail the test as well as a missing one.
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) QCOMPARE(boxes.shown().first().flags, AppMsg::Error);
    }

    void typingStartsTheEditorAndEnterWrites() {
        grid().SetCol(GridFixture::cNote);
        key(Qt::Key_Return); // opens the editor, and closes it again
        QVERIFY(grid().EditorVisible());
        QCOMPARE(grid().Editor()->LineEdit()->selectedText(), QStringLiteral("ок")); // typing replaces it
        QTest::keyClick(grid().Editor()->LineEdit(), Qt::Key_Return);
        QVERIFY(!grid().EditorVisible());
        // Opening and closing the editor without a change must not start an edit of the record.
        QCOMPARE(f->plots.state(), db::TDataSet::State::Browse);
        typeText(grid().View(), QStringLiteral("н"));
        QVERIFY(grid().EditorVisible());
        typeText(grid().Editor()->LineEdit(), QStringLiteral("овое"));
        QCOMPARE(grid().Editor()->Text(), QStringLiteral("новое"));
        // The dataset goes into edit mode as soon as something is typed, while the field itself
        // gets the text only with Enter. The row reaches the database later still, with the move
        // to another record.
        QCOMPARE(f->plots.state(), db::TDataSet::State::Edit);
        QTest::keyClick(grid().Editor()->LineEdit(), Qt::Key_Return);
        QCOMPARE(fieldText(f->plots, "Note"), QStringLiteral("новое"));
        QVERIFY(!grid().EditorVisible());
        key(Qt::Key_Down); // posts
        QCOMPARE(f->conn.scalar(QStringLiteral("SELECT Note FROM Parcels WHERE ID = 1")).toString(),
                 QStringLiteral("новое"));
    }

    void enterKeepsTheAlwaysShownEditorAndItsPendingEdit() {
        grid().SetOptions(grid().OptionsCopy | goAlwaysShowEditor);
        grid().SetCol(GridFixture::cNote);
        QVERIFY(grid().EditorVisible());
        QLineEdit* edit = grid().Editor()->LineEdit();
        edit->selectAll();
        typeText(edit, QStringLiteral("новое"));
        // With the option to show the editor always, Enter cannot close it. It selects the whole
        // text instead, and a second Enter removes the selection and puts the cursor at the end,
        // position 5 of "новое". Neither writes the field.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(grid().EditorVisible());
        QCOMPARE(edit->selectedText(), QStringLiteral("новое"));
        QCOMPARE(fieldText(f->plots, "Note"), QStringLiteral("ок")); // still pending
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(edit->cursorPosition(), 5);
        QCOMPARE(f->plots.recNo(), 1);
        QTest::keyClick(edit, Qt::Key_Down); // the move writes and posts the edit
        QCOMPARE(f->plots.recNo(), 2);
        QVERIFY(grid().EditorVisible());
        QCOMPARE(f->conn.scalar(QStringLiteral("SELECT Note FROM Parcels WHERE ID = 1")).toString(),
                 QStringLiteral("новое"));
    }

    // --- keys and mouse -------------------------------------------------------------------

    void keysMoveAndRememberWhereTheyLand_data() {
        QTest::addColumn<int>("startRec");
        QTest::addColumn<int>("startCol");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<int>("col");
        // lastRecNo and lastCol are what the grid remembers in LastRecNo and LastCol after the
        // key; -1 means the key leaves LastRecNo alone, and lastCol is then not compared. A recNo
        // of -2 is replaced in the test by the record a page down reaches.
        QTest::addColumn<int>("lastRecNo");
        QTest::addColumn<int>("lastCol");
        QTest::addColumn<int>("hidden");
        const int ctrl = int(Qt::ControlModifier);
        const int area = GridFixture::cArea, floors = GridFixture::cFloors, code = GridFixture::cCode;
        const int last = GridFixture::cNote, first = GridFixture::cCadNo;
        // Floors is hidden unless a row hides another column.
        QTest::newRow("down") << 5 << area << int(Qt::Key_Down) << 0 << 6 << area << 6 << area << floors;
        QTest::newRow("up") << 5 << area << int(Qt::Key_Up) << 0 << 4 << area << 4 << area << floors;
        // The remembered record is the one asked for, not the one reached: 31 here, though the
        // dataset stays on its last record, 30.
        QTest::newRow("down at the last record")
            << 30 << area << int(Qt::Key_Down) << 0 << 30 << area << 31 << area << floors;
        QTest::newRow("right skips hidden")
            << 5 << area << int(Qt::Key_Right) << 0 << 5 << code << 5 << code << floors;
        // Floors, column 3, has no width, so a step left from column 4 lands on column 2.
        QTest::newRow("left skips hidden")
            << 5 << code << int(Qt::Key_Left) << 0 << 5 << area << 5 << area << floors;
        QTest::newRow("tab at last visible stays")
            << 5 << last << int(Qt::Key_Tab) << 0 << 5 << last << -1 << 0 << floors;
        // End moves only the column and leaves record 5 current, yet it remembers record 30; Home
        // likewise remembers record 1. With Ctrl these keys move the record instead, keep the
        // column and remember nothing.
        QTest::newRow("end") << 5 << area << int(Qt::Key_End) << 0 << 5 << last << 30 << last << floors;
        QTest::newRow("home") << 5 << area << int(Qt::Key_Home) << 0 << 5 << first << 1 << first << floors;
        QTest::newRow("ctrl+end") << 5 << area << int(Qt::Key_End) << ctrl << 30 << area << -1 << 0 << floors;
        QTest::newRow("ctrl+home") << 5 << area << int(Qt::Key_Home) << ctrl << 1 << area << -1 << 0
                                   << floors;
        QTest::newRow("ctrl+right") << 5 << area << int(Qt::Key_Right) << ctrl << 5 << last << -1 << 0
                                    << floors;
        QTest::newRow("ctrl+left") << 5 << code << int(Qt::Key_Left) << ctrl << 5 << first << -1 << 0
                                   << floors;
        QTest::newRow("page down") << 1 << area << int(Qt::Key_PageDown) << 0 << -2 << area << -1 << 0
                                   << floors;
        // Left from the first shown column when a data column left of it is hidden: the key
        // names where it lands, though no column is left to move to.
        QTest::newRow("left at the first shown column")
            << 5 << area << int(Qt::Key_Left) << 0 << 5 << area << 5 << area << first;
    }
    void keysMoveAndRememberWhereTheyLand() {
        QFETCH(int, startRec);
        QFETCH(int, startCol);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, recNo);
        QFETCH(int, col);
        QFETCH(int, lastRecNo);
        QFETCH(int, lastCol);
        QFETCH(int, hidden);
        // A width of -1 hides the column. This comes before the start column is chosen, so that
        // the grid already skips the hidden one.
        grid().SetColWidth(hidden, -1);
        f->plots.setRecNo(startRec);
        grid().SetCol(startCol);
        grid().LastCol = 0;
        // The fetched variable key hides the helper of that name, hence this->.
        this->key(key, Qt::KeyboardModifiers(mods));
        const int visible = grid().View()->viewport()->height() / grid().DefaultRowHeight();
        // The number of whole rows in sight depends on fonts and style, so it is worked out here
        // and not written in the table. With 12 rows in sight, for example, page down leads from
        // record 1 to record 13.
        QCOMPARE(f->plots.recNo(), recNo == -2 ? 1 + visible : recNo);
        QCOMPARE(grid().Col(), col);
        QCOMPARE(grid().LastRecNo, lastRecNo);
        if (lastRecNo != -1) QCOMPARE(grid().LastCol, lastCol);
        QCOMPARE(grid().View()->currentIndex().row(), f->plots.recNo() - 1);
    }

    // In a form with other controls, Tab moves between the columns with goTabs (from the grid
    // and from its editor alike) and leaves the grid without it.
    void tabMovesBetweenColumnsOnlyWithTheTabsOption() {
        // A second control is needed in the window, since otherwise Tab would have nowhere else to
        // put the focus and the two settings could not be told apart.
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* other = new QLineEdit(&form);
        layout->addWidget(other);
        layout->addWidget(&grid());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        grid().SetCol(GridFixture::cArea);
        grid().View()->setFocus();
        key(Qt::Key_Tab);
        QCOMPARE(grid().Col(), int(GridFixture::cFloors));
        QVERIFY(grid().View()->hasFocus());
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid().Col(), int(GridFixture::cArea));
        grid().ShowEditor();
        QTest::keyClick(grid().Editor()->LineEdit(), Qt::Key_Tab);
        QCOMPARE(grid().Col(), int(GridFixture::cFloors));
        QVERIFY(!other->hasFocus());
        // The editor is closed first so that the Tab below is handled by the view; the column
        // stays where it is and only the focus moves on.
        grid().HideEditor();
        grid().SetOptions(grid().OptionsCopy & ~TGridOptions(goTabs));
        grid().View()->setFocus();
        key(Qt::Key_Tab);
        QCOMPARE(grid().Col(), int(GridFixture::cFloors));
        QVERIFY(other->hasFocus());
        grid().setParent(nullptr); // the fixture owns it
    }

    void downOnAnUntouchedNewRecordCancelsIt() {
        f->plots.setRecNo(3);
        key(Qt::Key_Insert);
        // The new record counts as a row of the model at once, making 31, though nothing has been
        // written yet. Down would normally post the row, but one without any input is dropped, so
        // no empty plot reaches the database.
        QCOMPARE(f->plots.state(), db::TDataSet::State::Insert);
        QCOMPARE(grid().Model()->rowCount(), 31);
        key(Qt::Key_Down);
        QCOMPARE(f->plots.state(), db::TDataSet::State::Browse);
        QCOMPARE(grid().Model()->rowCount(), 30);
        QCOMPARE(f->conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt(), 30);
    }

    void ctrlDeleteAsksOnlyInEditModeAndNeverRestricted() {
        // Counts in the database itself, so a row removed only from the dataset's memory would not
        // pass as deleted.
        const auto count = [&] {
            return f->conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toInt();
        };
        ScriptedMessageBoxes boxes;
        f->plots.setRecNo(4);
        // Without the editing option the key does nothing, not even ask. The restricted state
        // blocks it in the same way although editing is on.
        grid().SetOptions(grid().OptionsCopy & ~TGridOptions(goEditing));
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(count(), 30);
        QVERIFY(boxes.shown().isEmpty());
        grid().SetOptions(grid().OptionsCopy | goEditing);
        grid().SetRestricted(true);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(count(), 30);
        QVERIFY(boxes.shown().isEmpty());
        grid().SetRestricted(false);
        // The answer is set before the key because the box is shown while the key is being
        // handled.
        boxes.Answer(AppMsg::No);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(count(), 30);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().flags, AppMsg::Question);
        boxes.Answer(AppMsg::Yes);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(count(), 29);
        // IDs are given out in order from 1 and the dataset is not sorted, so record 4 is the plot
        // with ID 4.
        QCOMPARE(f->conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE ID = 4")).toInt(), 0);
    }

    void clicksMoveTheRecordAndOpenTheEditorOnTheCurrentCell() {
        // The first click only makes the cell current; a second one on the same cell opens the
        // editor, with its text selected so that typing replaces it.
        clickCell(GridFixture::cNote, 3);
        QCOMPARE(f->plots.recNo(), 4);
        QCOMPARE(grid().Col(), int(GridFixture::cNote));
        QCOMPARE(grid().LastRecNo, 4);
        QCOMPARE(grid().LastCol, int(GridFixture::cNote));
        QVERIFY(!grid().EditorVisible());
        clickCell(GridFixture::cNote, 3);
        QVERIFY(grid().EditorVisible());
        QCOMPARE(grid().Editor()->LineEdit()->selectedText(), QStringLiteral("ок"));
        // A refused move (the before-post hook aborts) leaves the grid on the record.
        grid().Editor()->LineEdit()->setText(QStringLiteral("x"));
        grid().Editor()->SetModified(true);
        // Clicking another row posts the edited one first, and the hook aborts that post. The
        // dataset and the view's current row have to stay together on record 4, or the user would
        // see one record and edit another.
        f->plots.BeforePost = [](db::TDataSet&) { throw db::AbortError(); };
        clickCell(GridFixture::cNote, 6);
        QCOMPARE(f->plots.recNo(), 4);
        QCOMPARE(grid().View()->currentIndex().row(), 3);
        // The hook is removed before the grid and the dataset are destroyed, so that nothing after
        // the test can run into it.
        f->plots.BeforePost = nullptr;
    }

    void buildingVariantEvents() {
        f = std::make_unique<GridFixture>(30, TVantGridProfile::Building());
        grid().show();
        int clicks = 0;
        grid().OnClick = [&](TVantDBGrid*) { ++clicks; };
        // Sets deny for the note column, so a click there moves neither the record nor the column.
        grid().OnCellSelect = [](TVantDBGrid*, int col, bool& deny, int) {
            deny = col == GridFixture::cNote;
        };
        clickCell(GridFixture::cArea, 2);
        QCOMPARE(clicks, 1);
        QCOMPARE(f->plots.recNo(), 3);
        clickCell(GridFixture::cNote, 5);
        QCOMPARE(f->plots.recNo(), 3);
        QCOMPARE(grid().Col(), int(GridFixture::cArea));
        grid().SetDrawingSuspended(true);
        clickCell(GridFixture::cArea, 6);
        // The click on the refused note cell counted as the second one; the one made while drawing
        // was suspended moved nothing and was not reported.
        QCOMPARE(clicks, 2); // a release over a refused cell still clicks; none while suspended
        QCOMPARE(f->plots.recNo(), 3);
        QVERIFY(grid().HintAt(cellCenter(GridFixture::cNote, 1)).isEmpty());
    }

    // --- hints --------------------------------------------------------------------------

    void hintsShowTextsCutByTheirCell() {
        // Only record 2, model row 1, has this long note; the others have a short one that fits
        // their cell.
        const QString note = QStringLiteral("очень длинное примечание к участку");
        QCOMPARE(grid().HintAt(cellCenter(GridFixture::cNote, 1)), note);
        QVERIFY(grid().HintAt(cellCenter(GridFixture::cNote, 0)).isEmpty()); // fits
        QVERIFY(grid().HintAt(QPoint(-5, -5)).isEmpty());
        grid().SetColWidth(GridFixture::cNote, 400);
        QVERIFY(grid().HintAt(cellCenter(GridFixture::cNote, 1)).isEmpty());
        // Row numbers give no hint of their own, however narrow their column.
        f->plots.setRecNo(30);
        grid().SetColWidth(GridFixture::cNo, 6);
        QVERIFY(grid().HintAt(cellCenter(GridFixture::cNo, 29)).isEmpty());
        // The tab's hint goes where it says, from the cell's corner.
        grid().OnCellHint = [](TVantDBGrid*, int, int& dy, int& dx, QString& text, int row) {
            text = QString::number(row);
            dx = 10;
            dy = 20;
        };
        QPoint at;
        // The handler gets the grid's row: three header rows plus data row 29 make 32.
        QCOMPARE(grid().HintAt(cellCenter(GridFixture::cNote, 29), &at), QStringLiteral("32"));
        const QRect cell = grid().View()->visualRect(grid().Model()->index(29, GridFixture::cNote));
        QCOMPARE(at, cell.topLeft() + QPoint(9, 19));
        // This filter leaves no record, and pointing at the empty area must still be harmless.
        f->plots.setFilter(QStringLiteral("ID < 0"));
        grid().OnCellHint = nullptr;
        QVERIFY(grid().HintAt(QPoint(10, 5)).isEmpty());
        // A grid without a dataset (a sheet preview) gives the hint of a text its cell cuts.
        TVantDBGrid sheet;
        sheet.SetColCount(2);
        sheet.SetRowCount(3);
        sheet.SetColWidth(1, 20);
        sheet.SetCells(1, 1, QStringLiteral("очень длинный текст ячейки"));
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Row 1 of the sheet is row 0 of the model, because the header row is counted by the grid
        // and not by the model.
        const QPoint first = sheet.View()->visualRect(sheet.Model()->index(0, 1)).center();
        QCOMPARE(sheet.HintAt(first), QStringLiteral("очень длинный текст ячейки"));
    }

    // A Shift+click makes the clicked cell current without scrolling it into view; a plain
    // click scrolls a cell the view cuts.
    void shiftClickKeepsTheView() {
        QTableView* view = grid().View();
        const int rowHeight = grid().DefaultRowHeight();
        grid().resize(420, 300);
        QTest::qWait(0);
        // Sizes the grid so that half a row is cut at the bottom. With rows of 20 and a viewport
        // 207 high, the remainder is 7, so 10 - 7 = 3 is added and 210 shows ten rows and a half.
        grid().resize(420, 300 + rowHeight / 2 - view->viewport()->height() % rowHeight);
        QTest::qWait(0);
        const int vw = view->viewport()->width(), vh = view->viewport()->height();
        // A point two pixels above the lower edge lies in the cut row. The loop below looks for
        // the last column that begins inside the viewport, which is the one cut on the right.
        const int row = view->rowAt(vh - 2);
        int col = GridFixture::cCount - 1;
        while (col > 0 && view->columnViewportPosition(col) >= vw)
            --col;
        const QRect cut = view->visualRect(grid().Model()->index(row, col));
        QVERIFY2(cut.bottom() >= vh && cut.right() >= vw, "the cell is cut by the view");
        // The middle of the cut cell may lie outside the viewport, so the click is held three
        // pixels inside its edges, where the cell can still be seen.
        const QPoint at(std::min(cut.center().x(), vw - 3), vh - 3);
        const int top = view->verticalScrollBar()->value();
        const int left = grid().LeftCol();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
        QCOMPARE(f->plots.recNo(), row + 1);
        QCOMPARE(grid().Col(), col);
        QCOMPARE(view->verticalScrollBar()->value(), top);
        QCOMPARE(grid().LeftCol(), left);
        QCOMPARE(grid().LastRecNo, row + 1);
        // Rows are the grid's here, so the header rows are added. The last argument decides
        // whether the view follows: with false the record moves on though its row is out of sight,
        // with true, below, both scroll positions change.
        grid().MoveColRow(GridFixture::cCadNo, grid().GetFixedRows() + row + 1, true, false);
        QCOMPARE(f->plots.recNo(), row + 2);
        QCOMPARE(view->verticalScrollBar()->value(), top);
        grid().MoveColRow(col, grid().GetFixedRows() + row, true, true);
        QVERIFY(view->verticalScrollBar()->value() > top);
        QVERIFY(grid().LeftCol() > left);
        // A plain click on a cut cell brings it into view.
        key(Qt::Key_Home, Qt::ControlModifier);
        key(Qt::Key_Home);
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(grid().LeftCol(), left);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f->plots.recNo(), row + 1);
        QVERIFY(view->verticalScrollBar()->value() > 0);
        QVERIFY(grid().LeftCol() > left);
    }

    // --- scrolling: the dataset scrolls, the view follows the current record ---------------

    void wheelMovesARecordPerNotch_data() {
        QTest::addColumn<int>("startRec");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<bool>("onBar");
        QTest::addColumn<int>("recNo");
        // Turning towards the user goes down the list by one record for each 120 units. The sum of
        // the turns counts: two of -60 make a step, a single one does not. The ends of the table
        // are not passed.
        QTest::newRow("towards the user") << 5 << QList<int>{-120} << false << 6;
        QTest::newRow("away from the user") << 5 << QList<int>{120} << false << 4;
        QTest::newRow("two notches at once") << 5 << QList<int>{-240} << false << 7;
        QTest::newRow("half notches add up") << 5 << QList<int>{-60, -60} << false << 6;
        QTest::newRow("half a notch") << 5 << QList<int>{-60} << false << 5;
        QTest::newRow("before the first") << 1 << QList<int>{120} << false << 1;
        QTest::newRow("past the last") << 30 << QList<int>{-120} << false << 30;
        QTest::newRow("over the scroll bar") << 5 << QList<int>{-120, -120} << true << 7;
    }
    void wheelMovesARecordPerNotch() {
        QFETCH(int, startRec);
        QFETCH(QList<int>, deltas);
        QFETCH(bool, onBar);
        QFETCH(int, recNo);
        f->plots.setRecNo(startRec);
        for (int delta : deltas)
            turnWheel(onBar ? static_cast<QWidget*>(recordBar()) : grid().View()->viewport(), delta);
        QCOMPARE(f->plots.recNo(), recNo);
        QCOMPARE(grid().View()->currentIndex().row(), recNo - 1);
        QVERIFY(currentRowOnScreen());
    }

    // The current record never leaves the screen, whatever scrolls: the wheel, the bar, a
    // smaller window.
    void currentRecordStaysOnScreen() {
        QTableView* view = grid().View();
        // 25 notches from record 1 lead to record 26, further than the window can show, so the
        // view has to have scrolled.
        for (int i = 0; i < 25; ++i)
            turnWheel(view->viewport(), -120);
        QCOMPARE(f->plots.recNo(), 26);
        QVERIFY(view->rowAt(0) > 0);
        QVERIFY(currentRowOnScreen());
        recordBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(f->plots.recNo(), 1);
        QCOMPARE(view->rowAt(0), 0);
        const int shown = view->viewport()->height() / grid().DefaultRowHeight();
        // This is the last record that fits wholly on the screen. Taking four rows off the height
        // would leave it below the edge unless the view follows it.
        f->plots.setRecNo(shown);
        QVERIFY(currentRowOnScreen());
        grid().resize(grid().width(), grid().height() - 4 * grid().DefaultRowHeight());
        QTest::qWait(0);
        QVERIFY(currentRowOnScreen());
    }

    // The bar stands for the records: position RecNo, page the rows on screen. Its arrows move
    // a record, its track a screenful, its ends to the first and last; the thumb moves the
    // record only when let go.
    void recordScrollBarMovesTheCurrentRecord() {
        QScrollBar* bar = recordBar();
        QVERIFY(bar && bar->isVisible());
        QVERIFY(!grid().View()->verticalScrollBar()->isVisible());
        const int page = grid().View()->viewport()->height() / grid().DefaultRowHeight();
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->pageStep(), page);
        // The range goes a page less one beyond the record count: with 12 rows in sight it ends at
        // 41. Positions above 30 therefore exist on the bar and have to be led back to the last
        // record.
        QCOMPARE(bar->maximum(), 30 + page - 1);
        f->plots.setRecNo(4);
        QCOMPARE(bar->value(), 4);
        // The steps run one after another, each from where the last one ended: 4, 5, 4, 4 + page,
        // 4, 30, 30, 1, 1. The fourth also needs 4 + page to stay within the 30 records.
        const struct {
            QAbstractSlider::SliderAction action;
            int recNo;
        } steps[] = {
            {QAbstractSlider::SliderSingleStepAdd, 5},      {QAbstractSlider::SliderSingleStepSub, 4},
            {QAbstractSlider::SliderPageStepAdd, 4 + page}, {QAbstractSlider::SliderPageStepSub, 4},
            {QAbstractSlider::SliderToMaximum, 30},         {QAbstractSlider::SliderPageStepAdd, 30},
            {QAbstractSlider::SliderToMinimum, 1},          {QAbstractSlider::SliderSingleStepSub, 1}};
        for (const auto& step : steps) {
            bar->triggerAction(step.action);
            QCOMPARE(f->plots.recNo(), step.recNo);
            // The bar must return to the record's own number. After a jump to the maximum it would
            // otherwise stay beyond 30, and the next step back would start from the wrong place.
            QCOMPARE(bar->value(), step.recNo);
            QVERIFY(currentRowOnScreen());
        }
        // Setting the slider down stands for holding the thumb with the mouse. Moving the record
        // only at the release avoids loading each record the thumb passes.
        bar->setSliderDown(true);
        bar->setSliderPosition(20);
        QCOMPARE(f->plots.recNo(), 1); // dragging moves nothing
        bar->setSliderDown(false);
        QCOMPARE(f->plots.recNo(), 20);
        QCOMPARE(bar->value(), 20);
        QVERIFY(currentRowOnScreen());
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum()); // beyond the record count: the last record
        bar->setSliderDown(false);
        QCOMPARE(f->plots.recNo(), 30);
        // One record or none: no bar; a closed dataset does not scroll.
        f->plots.setFilter(QStringLiteral("ID = ?"), {7});
        QVERIFY(!bar->isVisible());
        f->plots.close();
        // Wheel and bar are still used on the closed dataset to show that scrolling neither opens
        // it again nor fails on it.
        turnWheel(grid().View()->viewport(), -120);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QVERIFY(!f->plots.active());
    }

    // A grid without a dataset: the wheel moves its current row, never into the header or the
    // footer.
    void wheelMovesTheRowOfAStringGrid() {
        TVantDBGrid sheet;
        sheet.SetFixedRows(1);
        sheet.SetFooterRowCount(1);
        // One header row, three data rows and one footer row: the current row may only be 1, 2 or
        // 3.
        sheet.SetRowCount(1 + 3 + 1);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // The turns follow one another from row 1. The third stops at row 3 above the footer, and
        // the last, three notches at once, stops at row 1 below the header.
        for (const auto& [delta, row] : {std::pair{-120, 2}, {-120, 3}, {-120, 3}, {120, 2}, {360, 1}}) {
            turnWheel(sheet.View()->viewport(), delta);
            QCOMPARE(sheet.GetRow(), row);
        }
    }

    // --- frozen ---------------------------------------------------------------------------

    void frozenGridShowsAPictureAndReadsNothing() {
        grid().SetFrozen(true);
        QVERIFY(grid().Frozen());
        // While frozen, the model answers with empty texts instead of reading the dataset.
        QVERIFY(grid().Model()->index(0, GridFixture::cArea).data().toString().isEmpty());
        // The record changes while the grid is frozen; once released it has to read again and show
        // record 10, with the area 1000 - 10 * 10.5 = 895.
        f->plots.setRecNo(10);
        grid().SetFrozen(false);
        QCOMPARE(grid().Model()->index(9, GridFixture::cArea).data().toString(), QStringLiteral("895,00"));
    }

    // --- column chooser -------------------------------------------------------------------

    void columnChooserListsAndRestoresWidths() {
        TfrmTableView dlg;
        grid().SetColWidth(GridFixture::cArea, 7);    // narrowed by dragging
        grid().SetColWidth(GridFixture::cFloors, -1); // hidden
        dlg.FillFromGrid(grid());
        // The row-number column is not offered, so entry n of the list stands for column n + 1.
        // The checks below subtract 1 for that reason.
        QCOMPARE(dlg.clbColumns->count(), GridFixture::cCount - 1);
        // The line breaks of the title become blanks, so each column takes one line of the list.
        QCOMPARE(dlg.clbColumns->item(GridFixture::cCode - 1)->text(),
                 QStringLiteral("КЛАДР населенного пункта"));
        QCOMPARE(dlg.ColumnOf(0), 1);
        QVERIFY(!dlg.IsChecked(GridFixture::cFloors - 1));
        QVERIFY(dlg.IsChecked(GridFixture::cArea - 1));
        dlg.clbColumns->item(GridFixture::cNote - 1)->setCheckState(Qt::Unchecked);
        // Nothing changes in the grid until this call; an unchecked column then gets the width -1,
        // which means hidden.
        dlg.ApplyToGrid(grid());
        QCOMPARE(grid().GetColWidth(GridFixture::cNote), -1);
        dlg.btSelectAll->click();
        dlg.ApplyToGrid(grid());
        const int cw = grid().CharWidth();
        // Showing all columns sets them to the width of their display size in characters: 10 for
        // the area, although it had been dragged to 7 pixels, and 6 for the floors, which had no
        // width left to return to.
        QCOMPARE(grid().GetColWidth(GridFixture::cArea), cw * 10);
        QCOMPARE(grid().GetColWidth(GridFixture::cFloors), cw * 6);
        QCOMPARE(grid().GetColWidth(GridFixture::cNote), cw * 8);
        // SetVisible restores the character width, not a dragged one.
        grid().SetColWidth(GridFixture::cCode, 5);
        grid().Column(GridFixture::cCode).Field.SetVisible(false);
        QCOMPARE(grid().GetColWidth(GridFixture::cCode), -1);
        grid().Column(GridFixture::cCode).Field.SetVisible(true);
        QCOMPARE(grid().GetColWidth(GridFixture::cCode), cw * 13);
        // A column the program hid and the chooser showed is hidden again when the program hides it.
        grid().Column(GridFixture::cNote).Field.SetVisible(false);
        dlg.FillFromGrid(grid());
        dlg.btSelectAll->click();
        dlg.ApplyToGrid(grid());
        QCOMPARE(grid().GetColWidth(GridFixture::cNote), cw * 8);
        // The field was set invisible before, and the chooser changed only the width. The second
        // call must therefore act on the column as it is now and not be skipped because the
        // setting looks unchanged.
        grid().Column(GridFixture::cNote).Field.SetVisible(false);
        QCOMPARE(grid().GetColWidth(GridFixture::cNote), -1);
    }

    // A long title is listed whole: the dialog widens to it.
    void columnChooserShowsLongTitlesWhole() {
        TfrmTableView dlg;
        const QString title = QStringLiteral("Максимальный УПКС ЗУ, руб./м2, планируемый по состоянию на дату оценки");
        dlg.AddColumn(QStringLiteral("Площадь"), 1, true);
        dlg.AddColumn(title, 2, true);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QRect item = dlg.clbColumns->visualItemRect(dlg.clbColumns->item(1));
        // The list's viewport has to be at least as wide as its widest entry, so that no sideways
        // scrolling is needed. Only the width adapts: the height stays at 348.
        QVERIFY(dlg.clbColumns->viewport()->width() >= dlg.clbColumns->sizeHintForColumn(0));
        QVERIFY(item.width() >= dlg.clbColumns->fontMetrics().horizontalAdvance(title));
        QCOMPARE(dlg.height(), 348);
    }
};

// The macro creates the application object that widgets need and runs the slots. As the class is
// declared in a source file, its generated moc code has to be included after it.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
