#include "common/dialogs/ChartLook.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QLegend>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <QTextDocument>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTicksWanted = 6;
constexpr double kMarkPadding = 3;  // between a mark's text and its box, along the text
constexpr double kMarkGap = 2;      // between a bar and its mark
constexpr double kMarkZ = 1000;     // above the series, the grid and the axes
constexpr double kLabelPadding = 6; // the axis' own padding each side of a label, and a little air
const QChar kInvisible(0x200B);     // tells equal category labels apart without showing

// A value mark: its text, dark on a light box, written across or turned along its bar.
class MarkItem : public QGraphicsItem {
public:
    MarkItem(const QString& text, const QFont& font, const QRectF& box, bool turned, QGraphicsItem* parent)
        : QGraphicsItem(parent), m_text(text), m_font(font), m_box(box), m_turned(turned) {
        setZValue(kMarkZ);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QRectF boundingRect() const override { return m_box; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->setPen(QColor(0xA0, 0xA0, 0xA0));
        painter->setBrush(QColor(0xFF, 0xFF, 0xFF, 0xE6));
        painter->drawRect(m_box.adjusted(0.5, 0.5, -0.5, -0.5));
        painter->setPen(Qt::black);
        painter->setFont(m_font);
        if (!m_turned) {
            painter->drawText(m_box, Qt::AlignCenter, m_text);
            return;
        }
        painter->save();
        painter->translate(m_box.center());
        painter->rotate(-90);
        painter->drawText(QRectF(-m_box.height() / 2, -m_box.width() / 2, m_box.height(), m_box.width()),
                          Qt::AlignCenter, m_text);
        painter->restore();
    }

private:
    QString m_text;
    QFont m_font;
    QRectF m_box;
    bool m_turned;
};

// The box moved the least to lie inside area (when it can).
QRectF KeptInside(QRectF box, const QRectF& area) {
    if (box.right() > area.right()) box.moveRight(area.right());
    if (box.left() < area.left()) box.moveLeft(area.left());
    if (box.bottom() > area.bottom()) box.moveBottom(area.bottom());
    if (box.top() < area.top()) box.moveTop(area.top());
    return box;
}

// --- pie marks -----------------------------------------------------------------------------------

// A slice's label as a mark writes it: its rich text in the slice's label font, with a margin of a
// pixel about it.
constexpr double kLabelMargin = 1;
QSizeF LabelSize(const QPieSlice* slice) {
    QTextDocument label;
    label.setDocumentMargin(kLabelMargin);
    label.setDefaultFont(slice->labelFont());
    label.setHtml(slice->label());
    return label.size();
}

// A pie mark's arm, in its slice's label colour.
class ArmItem : public QGraphicsPathItem {
public:
    ArmItem(const QPolygonF& arm, const QColor& colour, QGraphicsItem* parent) : QGraphicsPathItem(parent) {
        QPainterPath path;
        path.addPolygon(arm);
        setPath(path);
        setPen(QPen(colour, 1));
        setZValue(kMarkZ);
        setAcceptedMouseButtons(Qt::NoButton);
    }
};

// A pie mark: its slice's label as rich text in the slice's label font and colour.
class PieMarkItem : public QGraphicsTextItem {
public:
    PieMarkItem(const QPieSlice* slice, const QPointF& topLeft, QGraphicsItem* parent) : QGraphicsTextItem(parent) {
        document()->setDocumentMargin(kLabelMargin);
        setFont(slice->labelFont());
        setHtml(slice->label());
        setDefaultTextColor(slice->labelBrush().color());
        setPos(topLeft);
        setZValue(kMarkZ);
        setAcceptedMouseButtons(Qt::NoButton);
    }
};

} // namespace

QBrush ChartBackground() {
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(0xD8, 0xE4, 0xF0));
    return QBrush(gradient);
}

void SetUpChart(QChart* chart) {
    chart->setBackgroundBrush(ChartBackground());
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    chart->setLocalizeNumbers(true);
}

void SetNiceRange(QValueAxis* axis, double low, double high) {
    if (!(high > low)) high = low + 1;
    const double raw = (high - low) / (kTicksWanted - 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double step = (fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10) * magnitude;
    // The small allowance keeps a bound that is already a multiple of the step where it is.
    const double from = std::floor(low / step + 1e-9) * step;
    const double to = std::ceil(high / step - 1e-9) * step;
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setRange(from, to);
    axis->setTickCount(int(std::lround((to - from) / step)) + 1);
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    axis->setMinorTickCount(0);
}

QString PieSliceLabel(const QString& value, const QString& name, const QFont& font, double lineWidth) {
    constexpr int kNameLines = 3;
    const QFontMetricsF metrics(font);
    QStringList lines;
    QString line;
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString joined = line.isEmpty() ? words.at(i) : line + u' ' + words.at(i);
        if (line.isEmpty() || metrics.horizontalAdvance(joined) <= lineWidth) {
            line = joined;
            continue;
        }
        lines << line;
        line = words.at(i);
        if (lines.size() == kNameLines) {
            // What does not fit the last line is cut.
            line = lines.takeLast() + u' ' + QStringList(words.mid(i)).join(u' ');
            break;
        }
    }
    if (!line.isEmpty()) lines << line;
    QStringList html{value.toHtmlEscaped()};
    for (const QString& l : lines)
        html << metrics.elidedText(l, Qt::ElideRight, lineWidth).toHtmlEscaped();
    return html.join(QStringLiteral("<br>"));
}

int CategoryLabelStep(const QFontMetricsF& metrics, const QStringList& labels, double slotWidth, bool turned) {
    if (slotWidth <= 0 || labels.isEmpty()) return 1;
    // The axis keeps its label padding each side of a label and cuts a label wider than its room.
    double need = metrics.height() + 2 * kLabelPadding;
    if (!turned) {
        double widest = 0;
        for (const QString& label : labels)
            widest = std::max(widest, metrics.horizontalAdvance(label));
        need = widest + 2 * kLabelPadding;
    }
    return std::max(1, int(std::ceil(need / slotWidth - 1e-9)));
}

void FitCategoryLabels(QCategoryAxis* axis, const QStringList& labels, double slotWidth) {
    const QFontMetricsF metrics(axis->labelsFont());
    const int across = CategoryLabelStep(metrics, labels, slotWidth, false);
    const int along = CategoryLabelStep(metrics, labels, slotWidth, true);
    const bool turned = along < across;
    const int step = turned ? along : across;
    QStringList wanted;
    QList<int> points;
    QSet<QString> taken;
    for (int i = 0; i < labels.size(); i += step) {
        // The axis takes each label once: an equal or empty one is told apart by invisible marks.
        QString label = labels.at(i).isEmpty() ? QString(kInvisible) : labels.at(i);
        while (taken.contains(label))
            label += kInvisible;
        taken.insert(label);
        wanted << label;
        points << i;
    }
    const int angle = turned ? -90 : 0;
    if (axis->labelsAngle() != angle) axis->setLabelsAngle(angle);
    // Setting the same labels again would lay the chart out anew, and call this again.
    if (axis->categoriesLabels() == wanted) return;
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(-0.5);
    for (int k = 0; k < wanted.size(); ++k)
        axis->append(wanted.at(k), points.at(k));
}

// --- value marks -------------------------------------------------------------------------------

BarMarks::BarMarks(QChart* chart, QAbstractBarSeries* series, TextOf text)
    : QObject(chart), m_chart(chart), m_series(series), m_text(std::move(text)) {
    series->setLabelsVisible(false);
    connect(chart, &QChart::plotAreaChanged, this, &BarMarks::Update);
}

BarMarks::~BarMarks() {
    Clear();
}

void BarMarks::setVisible(bool visible) {
    m_visible = visible;
    Update();
}

void BarMarks::Clear() {
    if (m_chart)
        for (QGraphicsItem* item : m_items)
            delete item;
    m_items.clear();
    m_shown.clear();
}

void BarMarks::Update() {
    Clear();
    QChart* chart = m_chart;
    if (!chart || !m_visible || !m_series->isVisible() || m_series->chart() != chart) return;
    const QRectF plot = chart->plotArea();
    const QList<QBarSet*> sets = m_series->barSets();
    if (plot.isEmpty() || sets.isEmpty()) return;

    // Each bar as the series draws it: category c's bars share barWidth of its slot, side by side.
    struct Candidate {
        QString text;
        QRectF bar;
        bool negative;
        int set;
        int category;
    };
    std::vector<Candidate> candidates;
    const double setCount = double(sets.size());
    const double barWidth = m_series->barWidth();
    int categories = 0;
    for (const QBarSet* set : sets)
        categories = std::max(categories, int(set->count()));
    for (int c = 0; c < categories; ++c)
        for (int s = 0; s < sets.size(); ++s) {
            if (c >= sets.at(s)->count()) continue;
            const double value = sets.at(s)->at(c);
            QString text = m_text(s, c, value);
            if (text.isEmpty()) continue;
            const double left = c - barWidth / 2 + s / setCount * barWidth;
            const double right = c - barWidth / 2 + (s + 1) / setCount * barWidth;
            const QRectF bar = QRectF(chart->mapToPosition(QPointF(left, value), m_series),
                                      chart->mapToPosition(QPointF(right, 0), m_series))
                                   .normalized();
            if (bar.right() <= plot.left() || bar.left() >= plot.right()) continue;
            candidates.push_back({std::move(text), bar, value < 0, s, c});
        }
    if (candidates.empty()) return;

    const QFont font = QGuiApplication::font();
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const Candidate& c : candidates)
        widest = std::max(widest, metrics.horizontalAdvance(c.text));
    // A lone bar may lend its mark the gap beside it; bars side by side have none.
    const double room = candidates.front().bar.width() / (sets.size() == 1 ? barWidth : 1.0);
    const bool turned = widest + 2 * kMarkPadding > room;
    const double across = metrics.height() + 2;

    for (const Candidate& c : candidates) {
        const double along = metrics.horizontalAdvance(c.text) + 2 * kMarkPadding;
        QRectF box(0, 0, turned ? across : along, turned ? along : across);
        box.moveCenter(QPointF(c.bar.center().x(), 0));
        if (!c.negative) {
            // Above the bar's top; inside it, below its top, when there is no room above.
            box.moveBottom(c.bar.top() - kMarkGap);
            if (box.top() < plot.top()) box.moveTop(std::max(plot.top(), c.bar.top() + kMarkGap));
        } else {
            box.moveTop(c.bar.bottom() + kMarkGap);
            if (box.bottom() > plot.bottom()) box.moveBottom(std::min(plot.bottom(), c.bar.bottom() - kMarkGap));
        }
        box = KeptInside(box, plot);
        const bool covers = std::any_of(m_shown.begin(), m_shown.end(),
                                        [&](const Mark& shown) { return shown.box.intersects(box); });
        if (covers) continue;
        m_shown.push_back({c.text, box, c.set, c.category});
        m_items.push_back(new MarkItem(c.text, font, box, turned, chart));
    }
}

// --- pie marks -----------------------------------------------------------------------------------

PieMarks::PieMarks(QChart* chart, QPieSeries* pie) : QObject(chart), m_chart(chart), m_pie(pie) {
    connect(chart, &QChart::plotAreaChanged, this, &PieMarks::Update);
}

PieMarks::~PieMarks() {
    Clear();
}

void PieMarks::setVisible(bool visible) {
    m_visible = visible;
    Update();
}

void PieMarks::Clear() {
    if (m_chart)
        for (QGraphicsItem* item : m_items)
            delete item;
    m_items.clear();
    m_shown.clear();
}

void PieMarks::Update() {
    Clear();
    if (!m_pie) return;
    const QList<QPieSlice*> slices = m_pie->slices();
    // The marks write the labels; the chart's own, with arms that only reach straight out, stay
    // hidden.
    for (QPieSlice* slice : slices)
        slice->setLabelVisible(false);
    QChart* chart = m_chart;
    const QRectF plot = chart ? chart->plotArea() : QRectF();
    // Laid out once the pie is drawn in a chart that has its geometry.
    if (!m_visible || plot.isEmpty() || m_pie->chart() != chart || !m_pie->isVisible()) return;
    // The sizes of the labels, kept for the next layout: a resize lays the same labels out again.
    std::vector<PieLabel> labels;
    QHash<QString, QSizeF> labelSizes;
    for (const QPieSlice* slice : slices) {
        const QString key = slice->labelFont().key() + u'\n' + slice->label();
        const auto known = m_labelSizes.constFind(key);
        const QSizeF size = known != m_labelSizes.cend() ? *known : LabelSize(slice);
        labelSizes.insert(key, size);
        labels.push_back(
            {!slice->label().isEmpty(), slice->startAngle() + slice->angleSpan() / 2, slice->value(), size});
    }
    m_labelSizes = std::move(labelSizes);
    PieMarksLayout laidOut = LayOutPieMarks(labels, plot,
                                            QPointF(plot.left() + plot.width() * m_pie->horizontalPosition(),
                                                    plot.top() + plot.height() * m_pie->verticalPosition()));
    m_pie->setPieSize(laidOut.pieSize);
    m_shown = std::move(laidOut.marks);
    for (const Mark& mark : m_shown) {
        const QPieSlice* slice = slices.at(mark.slice);
        m_items.push_back(new ArmItem(mark.arm, slice->labelBrush().color(), chart));
        m_items.push_back(new PieMarkItem(slice, mark.box.topLeft(), chart));
    }
}

void ShowChartHint(QChartView* view, bool hovered, const QString& text) {
    if (!hovered) {
        view->setToolTip(QString());
        QToolTip::hideText();
        return;
    }
    if (QGuiApplication::mouseButtons() != Qt::NoButton || QGuiApplication::keyboardModifiers() != Qt::NoModifier)
        return;
    view->setToolTip(text);
    QToolTip::showText(QCursor::pos(), text, view);
}
