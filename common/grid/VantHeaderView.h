#pragma once

#include <QHeaderView>

#include <vector>

class QPainter;
class TVantDBGrid;
struct TVantHeaderColumn;

// The grid's header rows, painted over the columns of the view: merged spans, turned texts,
// column titles in the title row and the sort mark. A click on a cell (not a drag of a column
// border) is handed to TVantDBGrid::FixedCellClick with its column and header row.
class TVantHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit TVantHeaderView(TVantDBGrid* grid);

    QSize sizeHint() const override;
    // Header row at a y position; -1 below the header.
    int RowAt(int y) const;
    int RowTop(int row) const;
    // The on-screen rectangle of a span (columns left..right, rows top..bottom); empty when hidden.
    QRect SpanRect(int left, int right, int top, int bottom) const;
    // Measures the turned titles again and takes the height of the rows.
    void UpdateHeight();
    // The height header row `row` needs so that the turned texts of the spans ending in it show
    // whole (0 when it holds none); measured by UpdateHeight.
    int TurnedTextHeight(int row) const;
    // The lines a header cell shows: its own text, or in the title row its column's title.
    QStringList CellLines(const TVantHeaderColumn& anchor, int col, int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintCell(QPainter& p, const QRect& rect, const TVantHeaderColumn& anchor, int col, int row) const;
    void paintSortMark(QPainter& p, const QRect& rect, bool ascending) const;
    void measureTurnedTexts();

    TVantDBGrid* m_grid;
    std::vector<int> m_turnedHeights; // per header row
    QPoint m_pressPos;
    bool m_pressOnBorder = false;
};

// Draws the lines of a header or footer cell inside rect: the block placed by layout (0 top,
// 1 bottom, 2 centre), each line by alignment (0 left, 1 right, 2 centre). Like a spreadsheet
// cell, a line wider than the cell starts at its left edge and a block taller than the cell at
// its top, so that the beginning stays readable; the caller clips to the cell.
void DrawCellLines(QPainter& p, const QRect& rect, const QStringList& lines, int alignment, int layout);

// Horizontal position of a column span in a view's viewport: [x1, x2), empty when all hidden.
QPair<int, int> SpanColumnsX(const QHeaderView& header, int left, int right);
