#include "common/dialogs/ChartLook.h"

#include <QAbstractBarSeries>
#include <QCategoryAxis>
#include <QBarSet>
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

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numeric>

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

constexpr double kSliceArmGap = 3; // between a slice and the start of its mark's arm
constexpr double kMarkApart = 2;   // pixels kept clear between two pie marks, and between a mark and the pie
constexpr double kArmTick = 6;     // the level end of an arm, leading into its mark's side
constexpr double kArmTouch = 1.5;  // arms of slices this close at the rim may touch there
// Neighbouring slices' arms start side by side at the rim: past this many pixels from their starts
// they keep kArmsApart pixels apart, so that each can be followed to its own slice.
constexpr double kArmStart = 10;
constexpr double kArmsApart = 4;
// How far out a mark's arm reaches, in radii: the nearest first.
constexpr double kArms[] = {0.15, 0.35, 0.55, 0.8};
// A mark turned along the rim from its slice's middle, by steps of so many degrees, up to so many
// steps either way; each degree that its arm leans off the straight way out counts as so many
// pixels of a longer arm.
constexpr double kTurnStep = 4;
constexpr int kTurns = 10;
constexpr double kLeanCost = 0.5;
constexpr double kColumnStep = 3; // between the heights tried in a column beside the pie

// A point `length` away in the direction `angle`, in degrees clockwise from twelve o'clock, as the
// chart measures a slice's angles.
QPointF Along(double angle, double length) {
    const double radians = qDegreesToRadians(angle);
    return QPointF(std::sin(radians) * length, -std::cos(radians) * length);
}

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

double Distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double DistanceToSegment(const QPointF& point, const QLineF& segment) {
    const QPointF along = segment.p2() - segment.p1();
    const double squared = QPointF::dotProduct(along, along);
    const double t =
        squared > 0 ? std::clamp(QPointF::dotProduct(point - segment.p1(), along) / squared, 0.0, 1.0) : 0.0;
    return Distance(point, segment.p1() + t * along);
}

double SegmentsDistance(const QLineF& a, const QLineF& b) {
    if (a.intersects(b) == QLineF::BoundedIntersection) return 0;
    return std::min({DistanceToSegment(a.p1(), b), DistanceToSegment(a.p2(), b), DistanceToSegment(b.p1(), a),
                     DistanceToSegment(b.p2(), a)});
}

// The pieces of a segment that lie at least `radius` away from `origin` (none, one or two).
std::vector<QLineF> PartsBeyond(const QLineF& segment, const QPointF& origin, double radius) {
    const QPointF d = segment.p2() - segment.p1();
    const QPointF f = segment.p1() - origin;
    const double a = QPointF::dotProduct(d, d);
    const double b = 2 * QPointF::dotProduct(f, d);
    const double c = QPointF::dotProduct(f, f) - radius * radius;
    const double discriminant = b * b - 4 * a * c;
    if (a <= 0 || discriminant <= 0) return c >= 0 ? std::vector<QLineF>{segment} : std::vector<QLineF>{};
    const double root = std::sqrt(discriminant);
    const double t1 = (-b - root) / (2 * a);
    const double t2 = (-b + root) / (2 * a);
    std::vector<QLineF> parts;
    if (t1 > 0) parts.emplace_back(segment.p1(), segment.pointAt(std::min(t1, 1.0)));
    if (t2 < 1) parts.emplace_back(segment.pointAt(std::max(t2, 0.0)), segment.p2());
    return parts;
}

std::vector<QLineF> Segments(const QPolygonF& arm) {
    std::vector<QLineF> segments;
    for (qsizetype k = 1; k < arm.size(); ++k)
        segments.emplace_back(arm.at(k - 1), arm.at(k));
    return segments;
}

bool Crosses(const QLineF& line, const QRectF& box) {
    if (box.contains(line.p1()) || box.contains(line.p2())) return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    return std::any_of(std::begin(edges), std::end(edges),
                       [&](const QLineF& edge) { return line.intersects(edge) == QLineF::BoundedIntersection; });
}

bool ArmCrosses(const QPolygonF& arm, const QRectF& box) {
    const std::vector<QLineF> segments = Segments(arm);
    return std::any_of(segments.begin(), segments.end(), [&](const QLineF& s) { return Crosses(s, box); });
}

// Whether two arms cross, or run closer than kArmsApart past their starts. Arms whose slices meet
// at the rim may touch there.
bool ArmsMeet(const QPolygonF& a, const QPolygonF& b) {
    const std::vector<QLineF> first = Segments(a);
    const std::vector<QLineF> second = Segments(b);
    for (const QLineF& s : first)
        for (const QLineF& t : second) {
            QPointF meeting;
            if (s.intersects(t, &meeting) == QLineF::BoundedIntersection &&
                (Distance(meeting, a.first()) > kArmTouch || Distance(meeting, b.first()) > kArmTouch))
                return true;
        }
    // Past its start an arm keeps apart from the other arm, its start included: an arm passing by
    // another slice's arm where that leaves the rim would seem to leave from there too.
    std::vector<QLineF> farFirst;
    for (const QLineF& s : first)
        for (const QLineF& part : PartsBeyond(s, a.first(), kArmStart)) {
            if (DistanceToSegment(b.first(), part) < kArmsApart) return true;
            farFirst.push_back(part);
        }
    for (const QLineF& t : second)
        for (const QLineF& part : PartsBeyond(t, b.first(), kArmStart)) {
            if (DistanceToSegment(a.first(), part) < kArmsApart) return true;
            for (const QLineF& s : farFirst)
                if (SegmentsDistance(s, part) < kArmsApart) return true;
        }
    return false;
}

// Whether a box comes nearer than `distance` to a point.
bool Reaches(const QRectF& box, const QPointF& point, double distance) {
    const QPointF nearest(std::clamp(point.x(), box.left(), box.right()),
                          std::clamp(point.y(), box.top(), box.bottom()));
    return Distance(nearest, point) < distance;
}

// Where a slice's mark may stand: the arm leaves the slice's rim for `elbow`, turns level towards
// the mark's side and the mark stands at its end, to the right of it or to the left.
struct MarkPlace {
    QRectF box;
    QPolygonF arm;
    double cost = 0;
};
MarkPlace PlaceAt(const QPointF& start, const QPointF& outwards, const QPointF& elbow, bool right,
                  const QSizeF& size) {
    const QPointF end = elbow + QPointF(right ? kArmTick : -kArmTick, 0);
    QRectF box(QPointF(), size);
    box.moveCenter(QPointF(0, end.y()));
    if (right)
        box.moveLeft(end.x());
    else
        box.moveRight(end.x());
    const QPointF way = elbow - start;
    const double length = std::hypot(way.x(), way.y());
    const double lean = length > 0 ? qRadiansToDegrees(std::acos(std::clamp(
                                         QPointF::dotProduct(way, outwards) / length, -1.0, 1.0)))
                                   : 0;
    return {box, QPolygonF{start, elbow, end}, length + kLeanCost * lean};
}

// Every place a slice's mark may stand, the nearest with the straightest arm first: out along the
// slice's middle, then turned along the rim to either side and further out, then up or down a
// column beside the pie. The marks of slices at the top or the bottom may stand on either side.
std::vector<MarkPlace> MarkPlaces(const QPieSlice* slice, const QSizeF& size, const QPointF& center, double radius,
                                  const QRectF& plot) {
    const double middle = slice->startAngle() + slice->angleSpan() / 2;
    const QPointF outwards = Along(middle, 1);
    const QPointF start = center + Along(middle, radius + kSliceArmGap);
    // Near twelve and six o'clock a mark reaches out on either side.
    const auto sides = [](const QPointF& direction) {
        std::vector<bool> right;
        if (direction.x() > -0.26) right.push_back(true);
        if (direction.x() < 0.26) right.push_back(false);
        return right;
    };
    std::vector<MarkPlace> places;
    for (const double arm : kArms)
        for (int turn = -kTurns; turn <= kTurns; ++turn) {
            const QPointF direction = Along(middle + turn * kTurnStep, 1);
            const QPointF elbow = center + direction * (radius + kSliceArmGap + radius * arm);
            for (const bool right : sides(direction))
                places.push_back(PlaceAt(start, outwards, elbow, right, size));
        }
    for (const bool right : sides(outwards))
        for (const double arm : {kArms[0], kArms[1]}) {
            const double x = center.x() + (right ? 1 : -1) * (radius + kSliceArmGap + radius * arm);
            for (double y = plot.top(); y <= plot.bottom(); y += kColumnStep)
                places.push_back(PlaceAt(start, outwards, QPointF(x, y), right, size));
        }
    std::stable_sort(places.begin(), places.end(),
                     [](const MarkPlace& a, const MarkPlace& b) { return a.cost < b.cost; });
    return places;
}

// Sizes the pie so that marks beside it keep their room inside the plot area: the largest pie, up
// to the chart's usual 0.7 of the plot area, that leaves room for the widest and the tallest mark
// beside and above it.
void FitPieToLabels(QPieSeries* pie, const QRectF& plotArea, const QSizeF& largest) {
    constexpr double kLargest = 0.7;
    constexpr double kSmallest = 0.2;
    constexpr double kMargin = 4;
    const double side = std::min(plotArea.width(), plotArea.height());
    if (side <= 0) return;
    const double reach = 1 + kArms[0];
    const double radius = std::min(plotArea.width() / 2 - largest.width() - kArmTick,
                                   plotArea.height() / 2 - largest.height()) -
                          kSliceArmGap - kMargin;
    pie->setPieSize(std::clamp(2 * radius / reach / side, kSmallest, kLargest));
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
    std::vector<QSizeF> sizes;
    QSizeF largest;
    for (const QPieSlice* slice : slices) {
        sizes.push_back(LabelSize(slice));
        largest = largest.expandedTo(sizes.back());
    }
    FitPieToLabels(m_pie, plot, largest);
    const QPointF center(plot.left() + plot.width() * m_pie->horizontalPosition(),
                         plot.top() + plot.height() * m_pie->verticalPosition());
    const double radius = std::min(plot.width(), plot.height()) / 2 * m_pie->pieSize();

    // The largest slices first: they keep their marks.
    std::vector<int> order(std::size_t(slices.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return slices.at(a)->value() > slices.at(b)->value(); });
    for (const int i : order) {
        const QPieSlice* slice = slices.at(i);
        if (slice->label().isEmpty()) continue;
        const auto isFree = [&](const MarkPlace& place) {
            const QRectF apart = place.box.adjusted(-kMarkApart, -kMarkApart, kMarkApart, kMarkApart);
            if (!plot.contains(place.box) || Reaches(place.box, center, radius + kMarkApart)) return false;
            const std::vector<QLineF> segments = Segments(place.arm);
            if (std::any_of(segments.begin(), segments.end(),
                            [&](const QLineF& s) { return DistanceToSegment(center, s) < radius; }))
                return false;
            // The boxes first: they rule out most places, and cheaply.
            return std::none_of(m_shown.begin(), m_shown.end(),
                                [&](const Mark& shown) { return shown.box.intersects(apart); }) &&
                   std::none_of(m_shown.begin(), m_shown.end(), [&](const Mark& shown) {
                       return ArmCrosses(place.arm, shown.box) || ArmCrosses(shown.arm, apart) ||
                              ArmsMeet(place.arm, shown.arm);
                   });
        };
        const std::vector<MarkPlace> places = MarkPlaces(slice, sizes.at(std::size_t(i)), center, radius, plot);
        const auto place = std::find_if(places.begin(), places.end(), isFree);
        if (place != places.end()) m_shown.push_back({i, place->box, place->arm});
    }
    std::sort(m_shown.begin(), m_shown.end(), [](const Mark& a, const Mark& b) { return a.slice < b.slice; });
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
