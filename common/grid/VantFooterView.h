#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

class QFontMetrics;
class TVantDBGrid;
struct TVantFooterColumn;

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
    // What the span holding the cell shows, lines joined by "\n": its text, a number too wide
    // for the span as the mark of common/grid/FittedText.h.
    QString ShownText(int col, int row) const;
    // The hint at a point of this widget: the whole text of a span that does not show it whole.
    QString HintAt(const QPoint& pos) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kTextMargin = 3; // pixels kept clear on each side of a text

    int xOffset() const;
    QFont textFont() const;
    static QStringList textLines(const TVantFooterColumn& anchor);
    QStringList shownLines(const TVantFooterColumn& anchor, const QRect& rect, const QFontMetrics& metrics) const;
    // The span's anchor at a point and its rectangle; none outside the built footer.
    const TVantFooterColumn* anchorAt(const QPoint& pos, QRect* spanRect) const;

    TVantDBGrid* m_grid;
};
