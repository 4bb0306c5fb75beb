#pragma once

#include "common/dialogs/PieLayout.h"

#include <QBrush>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPieSeries>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractBarSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class QFontMetricsF;
class QGraphicsItem;
class QValueAxis;

// What the programs' charts share: one look for all of them. Their background, numbers written
// the Russian way, value axes on nice numbers, value marks that stand on their own bars and stay
// readable, category labels that show every code they can, and the hint of the bar under the
// mouse.

// A background shaded from white at the top to a light blue at the bottom.
QBrush ChartBackground();
// The background, the legend at the bottom and the axis labels written with a decimal comma and
// spaces between thousands (the chart's own locale: the process keeps its own).
void SetUpChart(QChart* chart);

// The value axis from low to high on nice numbers (1, 2 or 5 times a power of ten between ticks),
// its labels with as many decimals as the step needs.
void SetNiceRange(QValueAxis* axis, double low, double high);

// The label of a pie slice, as the rich text a slice's label is: its value whole on the first line,
// then its name on lines of at most `lineWidth` pixels in `font` (a word wider than a line, or a
// name longer than three lines, is cut with "…"). The chart cuts a label that does not fit from its
// end: the value, written first, is never what goes.
QString PieSliceLabel(const QString& value, const QString& name, const QFont& font, double lineWidth);

// Every how many points a label can stand, so that labels of the given texts keep their room in
// slots of slotWidth pixels (written across the slot, or along it when turned).
int CategoryLabelStep(const QFontMetricsF& metrics, const QStringList& labels, double slotWidth, bool turned);

// The labels of the points 0, 1, 2... of a bar chart on a category axis, each under its point:
// written across while they fit, otherwise turned or only every so many of them, whichever shows
// more, so that no label is cut. Equal labels stay apart.
void FitCategoryLabels(QCategoryAxis* axis, const QStringList& labels, double slotWidth);

// The value marks of a bar series, written by the chart itself rather than by the series: each
// mark stands on the bar whose value it shows, in the text the caller makes of it, dark on a
// light box, inside the plot area; marks too wide for their bars are turned along them, and a
// mark that would cover another is left out. The marks follow the chart's geometry; after the
// series' values or the axes change, Update lays them out again.
class BarMarks : public QObject {
    Q_OBJECT
public:
    // The text of the mark of the bar of category `category` of the bar set at position `set` of
    // the series, whose value is `value`; an empty text leaves the bar without a mark.
    using TextOf = std::function<QString(int set, int category, double value)>;

    BarMarks(QChart* chart, QAbstractBarSeries* series, TextOf text);
    ~BarMarks() override;

    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void Update();

    // A mark shown: its text, its box in the chart's coordinates, and the bar it stands on (the
    // bar set's position in the series and the category).
    struct Mark {
        QString text;
        QRectF box;
        int set = 0;
        int category = 0;
    };
    const std::vector<Mark>& Shown() const { return m_shown; }

private:
    void Clear();

    QPointer<QChart> m_chart;
    QAbstractBarSeries* m_series;
    TextOf m_text;
    bool m_visible = true;
    std::vector<Mark> m_shown;
    std::vector<QGraphicsItem*> m_items;
};

// The value marks of a pie, drawn by the chart itself: each slice's label beside the pie, joined to
// its slice by an arm of its own, where LayOutPieMarks (PieLayout.h) lays them out; the pie takes
// the size they were laid out about. The marks follow the chart's geometry; after the slices or
// their labels change, or the pie joins the chart, Update lays them out again.
class PieMarks : public QObject {
    Q_OBJECT
public:
    PieMarks(QChart* chart, QPieSeries* pie);
    ~PieMarks() override;

    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void Update();

    // A mark shown: its slice's position in the series, its box and its arm (from the slice's rim
    // to the mark's side) in the chart's coordinates.
    using Mark = PieMark;
    const std::vector<Mark>& Shown() const { return m_shown; }

private:
    void Clear();

    QPointer<QChart> m_chart;
    QPointer<QPieSeries> m_pie;
    bool m_visible = true;
    std::vector<Mark> m_shown;
    std::vector<QGraphicsItem*> m_items;
    QHash<QString, QSizeF> m_labelSizes; // by the label's font and text
};

// The hint of the point under the mouse: shown at the mouse while no mouse button and no modifier
// key is held; hidden when the mouse has left the point (hovered false).
void ShowChartHint(QChartView* view, bool hovered, const QString& text);
