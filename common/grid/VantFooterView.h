#pragma once

#include <QWidget>

class TVantDBGrid;

// The footer rows under the grid's records (totals): painted in bold over the same columns as
// the view, following its horizontal scroll and column widths. Footer cells never become
// current and take no clicks.
class TVantFooterView : public QWidget {
    Q_OBJECT
public:
    explicit TVantFooterView(TVantDBGrid* grid);

    QSize sizeHint() const override;
    void UpdateHeight();
    // The rectangle of a footer span in this widget.
    QRect SpanRect(int left, int right, int top, int bottom) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int xOffset() const;

    TVantDBGrid* m_grid;
};
