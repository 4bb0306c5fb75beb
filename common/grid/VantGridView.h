#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class TVantDBGrid;

// The table view inside the grid: it shows the model and hands keys, clicks and hint requests to
// the grid, which moves the dataset; the view only follows.
class TVantGridView : public QTableView {
    Q_OBJECT
public:
    explicit TVantGridView(TVantDBGrid* grid);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

public:
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;

private:
    TVantDBGrid* m_grid;
};

// Paints a data cell: background and text colours of the current cell, the current row and
// marked cells; the text as one line clipped to the cell.
class TVantCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TVantCellDelegate(TVantDBGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    TVantDBGrid* m_grid;
};
