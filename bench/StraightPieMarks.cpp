#include "bench/StraightPieMarks.h"

#include <QChart>
#include <QLineF>
#include <QPieSeries>
#include <QPieSlice>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bench {
namespace {

constexpr double kSliceArmGap = 5; // between a slice and the start of its label's arm, as the chart draws it
constexpr double kMarkApart = 2;   // pixels kept clear between two labels
// The arm lengths a label is tried at, in radii: the chart's own first, then longer ones.
constexpr double kArms[] = {0.15, 0.35, 0.55, 0.8};

// A point `length` away in the direction `angle`, in degrees clockwise from twelve o'clock.
QPointF Along(double angle, double length) {
    const double radians = qDegreesToRadians(angle);
    return QPointF(std::sin(radians) * length, -std::cos(radians) * length);
}

QSizeF LabelSize(const QPieSlice* slice) {
    QTextDocument label;
    label.setDocumentMargin(1);
    label.setDefaultFont(slice->labelFont());
    label.setHtml(slice->label());
    return label.size();
}

// Where the chart puts a slice's label outside a pie of `radius` about `center` with an arm of
// `arm` radii: the arm leaves the slice's middle, bends (never straight down) and the label stands
// on its end, reaching right on the pie's right half and left on its left half.
struct SliceLabel {
    QLineF arm;
    QRectF box;
};
SliceLabel PlaceSliceLabel(const QPieSlice* slice, const QSizeF& size, const QPointF& center, double radius,
                           double arm) {
    const double middle = slice->startAngle() + slice->angleSpan() / 2;
    double angle = std::fmod(middle, 360.0);
    if (angle < 0) angle += 360;
    if (angle > 170 && angle < 180) angle = 170;
    if (angle > 180 && angle < 190) angle = 190;
    const QPointF start = center + Along(middle, radius + kSliceArmGap);
    const QPointF end = start + Along(angle, radius * arm);
    QRectF box(QPointF(), size);
    if (angle < 180)
        box.moveBottomLeft(end);
    else
        box.moveBottomRight(end);
    // The chart writes the text a pixel below the arm's end.
    return {QLineF(start, end), box.translated(0, 1)};
}

bool Crosses(const QLineF& line, const QRectF& box) {
    if (box.contains(line.p1()) || box.contains(line.p2())) return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    return std::any_of(std::begin(edges), std::end(edges), [&](const QLineF& edge) {
        return line.intersects(edge) == QLineF::BoundedIntersection;
    });
}

// The largest pie, up to the chart's usual 0.7 of the plot area, that leaves room for the widest
// and the tallest label beside and above it.
void FitPieToLabels(QPieSeries* pie, const QRectF& plotArea, const QSizeF& largest) {
    constexpr double kLargest = 0.7;
    constexpr double kSmallest = 0.2;
    constexpr double kMargin = 4;
    const double side = std::min(plotArea.width(), plotArea.height());
    if (side <= 0) return;
    const double reach = 1 + kArms[0];
    const double radius =
        std::min(plotArea.width() / 2 - largest.width(), plotArea.height() / 2 - largest.height()) -
        kSliceArmGap - kMargin;
    pie->setPieSize(std::clamp(2 * radius / reach / side, kSmallest, kLargest));
}

} // namespace

std::vector<QRectF> LayOutStraightPieMarks(QChart* chart, QPieSeries* pie) {
    std::vector<QRectF> shown;
    const QList<QPieSlice*> slices = pie->slices();
    const QRectF plot = chart->plotArea();
    std::vector<QSizeF> sizes;
    QSizeF largest;
    for (const QPieSlice* slice : slices) {
        sizes.push_back(LabelSize(slice));
        largest = largest.expandedTo(sizes.back());
    }
    FitPieToLabels(pie, plot, largest);
    const QPointF center(plot.left() + plot.width() * pie->horizontalPosition(),
                         plot.top() + plot.height() * pie->verticalPosition());
    const double radius = std::min(plot.width(), plot.height()) / 2 * pie->pieSize();

    // The largest slices first: they keep their labels.
    std::vector<int> order(std::size_t(slices.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return slices.at(a)->value() > slices.at(b)->value(); });
    std::vector<QLineF> arms;
    for (const int i : order) {
        QPieSlice* slice = slices.at(i);
        const auto clear = [&](const SliceLabel& label) {
            const QRectF apart = label.box.adjusted(-kMarkApart, -kMarkApart, kMarkApart, kMarkApart);
            return plot.contains(label.box) &&
                   std::none_of(
                       shown.begin(), shown.end(),
                       [&](const QRectF& box) { return box.intersects(apart) || Crosses(label.arm, box); }) &&
                   std::none_of(arms.begin(), arms.end(),
                                [&](const QLineF& arm) { return Crosses(arm, apart); });
        };
        bool placed = false;
        for (const double arm : kArms) {
            const SliceLabel label = PlaceSliceLabel(slice, sizes.at(std::size_t(i)), center, radius, arm);
            if (slice->label().isEmpty() || !clear(label)) continue;
            slice->setLabelArmLengthFactor(arm);
            shown.push_back(label.box);
            arms.push_back(label.arm);
            placed = true;
            break;
        }
        slice->setLabelVisible(placed);
    }
    return shown;
}

} // namespace bench
