#include "common/dialogs/PieLayout.h"

#include <QLineF>
#include <QThread>

#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr double kMarkApart = 2; // pixels kept clear between two pie marks, and between a mark and the pie

constexpr double kSliceArmGap = 3; // between a slice and the start of its mark's arm
constexpr double kArmTick = 6;     // the level end of an arm, leading into its mark's side
constexpr double kArmTouch = 1.5;  // arms of slices this close at the rim may touch there
// Neighbouring slices' arms start side by side at the rim: past this many pixels from their starts
// they keep kArmsApart pixels apart, so that each can be followed to its own slice.
constexpr double kArmStart = 10;
constexpr double kArmsApart = 4;
// How far out a mark's arm reaches, in radii: the nearest first. The column of marks on each side of
// the pie stands as far out as the nearest.
constexpr double kArms[] = {0.15, 0.35, 0.55, 0.8};
constexpr double kColumnGap = kMarkApart + 1; // between two marks one above the other in a column
// Arms of slices side by side fan out from the rim: the first piece of such an arm, one of so many
// pixels long, turns off the straight way to its elbow by steps of so many degrees, up to so many
// steps either way, but never further than so many degrees off its slice's middle.
constexpr double kFanLengths[] = {kArmStart + 4, kArmStart + 10, kArmStart + 18};
constexpr double kFanStep = 6;
constexpr int kFans = 14;
constexpr double kFanLimit = 80;
// How many arms are tried for the marks of slices whose arms leave the rim at one place, each run
// of them and all of a layout together (the pie at each size it is tried at): the bound keeps a pie
// of many tiny slices drawn without a wait.
constexpr int kTriesPerRun = 1500;
// The most arms a mark may have: the straight one, one along each reach, and the fans.
constexpr std::size_t kMostArms = 1 + std::size(kArms) + 2 * kFans * std::size(kFanLengths);
constexpr int kTriesPerLayout = 30000;

// A point `length` away in the direction `angle`, in degrees clockwise from twelve o'clock, as the
// chart measures a slice's angles.
QPointF Along(double angle, double length) {
    const double radians = qDegreesToRadians(angle);
    return QPointF(std::sin(radians) * length, -std::cos(radians) * length);
}

// The layout measures many distances between points of a few hundred pixels: std::hypot's care
// against overflow costs more than all the rest of a measure.
double Distance(const QPointF& a, const QPointF& b) {
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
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

// Whether two bounds come within `distance` of each other; either may be a line or a point, which
// QRectF::intersects takes for nothing.
inline bool BoundsNear(const QRectF& a, const QRectF& b, double distance) {
    return a.left() - distance <= b.right() && b.left() - distance <= a.right() &&
           a.top() - distance <= b.bottom() && b.top() - distance <= a.bottom();
}

// The smallest box holding both; either may be a line or a point, which QRectF::united passes over.
inline QRectF Spanning(const QRectF& a, const QRectF& b) {
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

inline QRectF LineBounds(const QLineF& line) {
    return QRectF(QPointF(std::min(line.x1(), line.x2()), std::min(line.y1(), line.y2())),
                  QPointF(std::max(line.x1(), line.x2()), std::max(line.y1(), line.y2())));
}

// Whether two boxes of some width and height overlap, as QRectF::intersects tells, told here at
// once: the layout asks it very often.
inline bool Overlap(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// A pixel's fraction: what rounding may add to a distance told from bounds.
constexpr double kBoundsSlack = 0.5;

// An arm from a slice's rim to its mark, through three or four corners. A layout
// weighs many arms and takes the first free one: what the checks of free room ask of an arm again
// and again is worked out once it is first asked (Prepare): its bounds, its way out of the rim,
// and its pieces further than kArmStart from its start, where it keeps apart from other arms (at
// most two of each segment: a segment may pass by the start and leave again).
struct Arm {
    std::array<QPointF, 4> corners{};
    int count = 0;
    bool prepared = false;
    QRectF bounds;
    std::array<QRectF, 3> segmentBounds{};
    std::array<QLineF, 6> far{};
    std::array<QRectF, 6> farPartBounds{};
    int farCount = 0;
    QRectF farBounds;

    Arm(std::initializer_list<QPointF> points);
    void Prepare();
    const QPointF& start() const { return corners[0]; }
    int segments() const { return count - 1; }
    QLineF segment(int k) const { return {corners[std::size_t(k)], corners[std::size_t(k) + 1]}; }
    QPolygonF polygon() const { return QPolygonF(corners.begin(), corners.begin() + count); }
};

Arm::Arm(std::initializer_list<QPointF> points) {
    for (const QPointF& point : points)
        corners[std::size_t(count++)] = point;
}

// Adds to `arm` the pieces of its segment that lie at least kArmStart away from its start (none,
// one or two).
void AddFarParts(Arm& arm, const QLineF& segment) {
    const auto add = [&](const QLineF& part) { arm.far[std::size_t(arm.farCount++)] = part; };
    const QPointF d = segment.p2() - segment.p1();
    const QPointF f = segment.p1() - arm.start();
    const double a = QPointF::dotProduct(d, d);
    const double b = 2 * QPointF::dotProduct(f, d);
    const double c = QPointF::dotProduct(f, f) - kArmStart * kArmStart;
    const double discriminant = b * b - 4 * a * c;
    if (a <= 0 || discriminant <= 0) {
        if (c >= 0) add(segment);
        return;
    }
    const double root = std::sqrt(discriminant);
    const double t1 = (-b - root) / (2 * a);
    const double t2 = (-b + root) / (2 * a);
    if (t1 > 0) add(QLineF(segment.p1(), segment.pointAt(std::min(t1, 1.0))));
    if (t2 < 1) add(QLineF(segment.pointAt(std::max(t2, 0.0)), segment.p2()));
}

void Arm::Prepare() {
    if (prepared) return;
    prepared = true;
    double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (int k = 1; k < count; ++k) {
        const QPointF& at = corners[std::size_t(k)];
        left = std::min(left, at.x());
        right = std::max(right, at.x());
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
        segmentBounds[std::size_t(k) - 1] = LineBounds(segment(k - 1));
        AddFarParts(*this, segment(k - 1));
    }
    bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    for (int k = 0; k < farCount; ++k) {
        farPartBounds[std::size_t(k)] = LineBounds(far[std::size_t(k)]);
        farBounds = k == 0 ? farPartBounds[0] : Spanning(farBounds, farPartBounds[std::size_t(k)]);
    }
}

bool Crosses(const QLineF& line, const QRectF& box) {
    if (!BoundsNear(LineBounds(line), box, kBoundsSlack)) return false;
    if (box.contains(line.p1()) || box.contains(line.p2())) return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    return std::any_of(std::begin(edges), std::end(edges),
                       [&](const QLineF& edge) { return line.intersects(edge) == QLineF::BoundedIntersection; });
}

bool ArmCrosses(const Arm& arm, const QRectF& box) {
    if (!BoundsNear(arm.bounds, box, 0)) return false;
    for (int k = 0; k < arm.segments(); ++k)
        if (BoundsNear(arm.segmentBounds[std::size_t(k)], box, kBoundsSlack) && Crosses(arm.segment(k), box))
            return true;
    return false;
}

// Whether an arm, past its start, comes nearer than kArmsApart to a point: an arm passing by where
// another slice's arm leaves the rim would seem to leave from there too.
bool PassesBy(const Arm& arm, const QPointF& point) {
    const QRectF at(point, QSizeF(0, 0));
    if (arm.farCount == 0 || !BoundsNear(arm.farBounds, at, kArmsApart + kBoundsSlack)) return false;
    for (std::size_t k = 0; k < std::size_t(arm.farCount); ++k)
        if (BoundsNear(arm.farPartBounds[k], at, kArmsApart + kBoundsSlack) &&
            DistanceToSegment(point, arm.far[k]) < kArmsApart)
            return true;
    return false;
}

// Whether two arms cross, or run closer than kArmsApart past their starts. Arms whose slices meet
// at the rim may touch there.
bool ArmsMeet(const Arm& a, const Arm& b) {
    // Arms whose bounds lie further apart than that cannot meet: most pairs, and cheaply told.
    if (!BoundsNear(a.bounds, b.bounds, kArmsApart)) return false;
    for (int i = 0; i < a.segments(); ++i)
        for (int j = 0; j < b.segments(); ++j) {
            QPointF meeting;
            if (BoundsNear(a.segmentBounds[std::size_t(i)], b.segmentBounds[std::size_t(j)], kBoundsSlack) &&
                a.segment(i).intersects(b.segment(j), &meeting) == QLineF::BoundedIntersection &&
                (Distance(meeting, a.start()) > kArmTouch || Distance(meeting, b.start()) > kArmTouch))
                return true;
        }
    // Past its start an arm keeps apart from the other arm, its start included.
    if (PassesBy(a, b.start()) || PassesBy(b, a.start())) return true;
    if (a.farCount == 0 || b.farCount == 0 ||
        !BoundsNear(a.farBounds, b.farBounds, kArmsApart + kBoundsSlack))
        return false;
    for (std::size_t i = 0; i < std::size_t(a.farCount); ++i)
        for (std::size_t j = 0; j < std::size_t(b.farCount); ++j)
            if (BoundsNear(a.farPartBounds[i], b.farPartBounds[j], kArmsApart + kBoundsSlack) &&
                SegmentsDistance(a.far[i], b.far[j]) < kArmsApart)
                return true;
    return false;
}

// Whether a box comes nearer than `distance` to a point.
bool Reaches(const QRectF& box, const QPointF& point, double distance) {
    const QPointF nearest(std::clamp(point.x(), box.left(), box.right()),
                          std::clamp(point.y(), box.top(), box.bottom()));
    return Distance(nearest, point) < distance;
}

// What is known of an arm apart from the marks laid out: nothing yet, that it crosses the pie,
// that it clears the pie (the starts not asked yet), that it clears the pie and every other arm's
// start, or else the slice whose start it passes by.
constexpr int kUnasked = -4;
constexpr int kCrossesPie = -3;
constexpr int kClearOfPie = -2;
constexpr int kClear = -1;

int& Verdict(std::vector<int>& verdicts, std::size_t k) {
    if (verdicts.size() <= k) verdicts.resize(k + 1, kUnasked);
    return verdicts[k];
}

// The answer at k of answers asked as they come (-1 before).
signed char& Known(std::vector<signed char>& answers, std::size_t k) {
    if (answers.size() <= k) answers.resize(k + 1, -1);
    return answers[k];
}

// A mark in the column beside the pie: its slice, its size, the slice's middle (in degrees
// clockwise from twelve o'clock) and share, the top it would have at the end of an arm straight out
// of its slice, the highest and lowest tops from which an arm straight to its slice's rim clears
// the pie, and the top it is given.
struct ColumnMark {
    int slice = 0;
    QSizeF size;
    double middle = 0;
    double value = 0;
    double wanted = 0;
    double highest = 0;
    double lowest = 0;
    double top = 0;
    int reachedFrom = 0; // the side (1 right, -1 left) highest and lowest were worked out for
    double sideways = 0; // how far to the side of the pie its slice's middle lies (Sideways)
    double order = 0;    // where it stands in its column (ColumnOrder)
};

// The tops a column mark may have, between `top` and `bottom`, where an arm straight from its
// slice's rim to its elbow at `elbowX` clears the pie: of the slices at the top of the pie only
// marks above it can be reached so, of those at the bottom only marks below it. Of several such
// stretches, the one nearest the top the mark wants.
void SetReachableTops(ColumnMark& mark, const QPointF& start, const QPointF& center, double radius,
                      double elbowX, double top, double bottom) {
    const double half = mark.size.height() / 2;
    const auto reaches = [&](double markTop) {
        return DistanceToSegment(center, QLineF(start, QPointF(elbowX, markTop + half))) >= radius;
    };
    mark.highest = top;
    mark.lowest = std::max(top, bottom - mark.size.height());
    const auto inside = [&](double at) { return at >= mark.highest && at <= mark.lowest; };
    // The tops from which an arm straight to the rim crosses the pie lie in one stretch of the
    // column, as the pie is round, and a long one: the arm's start lies just off the rim, and the
    // column beyond the pie. So the tops are told a pixel at a time only near the stretch's ends,
    // and in leaps between.
    constexpr double kLeap = 8;
    // The first whole pixel from `from` in direction `way` (1 or -1) inside the column whose top
    // `reaches` tells `wanted` of, or none.
    const auto firstWhere = [&](double from, double way, bool wanted) -> std::optional<double> {
        double known = 0; // pixels away not wanted, each one before too
        for (double leap = 1;; leap = std::min(2 * leap, kLeap)) {
            const double at = from + way * (known + leap);
            if (inside(at) && reaches(at) != wanted) {
                known += leap;
                continue;
            }
            if (leap == 1) return inside(at) ? std::optional<double>(at) : std::nullopt;
            leap = 0.5; // a pixel at a time from the last one known
        }
    };
    double nearest = std::clamp(mark.wanted, mark.highest, mark.lowest);
    if (!reaches(nearest)) {
        // The reachable top nearest the wanted one, the one above where both are as near.
        const std::optional<double> above = firstWhere(nearest, -1, true);
        const std::optional<double> below = firstWhere(nearest, 1, true);
        if (!above && !below) return; // no straight arm: the stack keeps the plot's bounds
        nearest = above && (!below || nearest - *above <= *below - nearest) ? *above : *below;
    }
    const std::optional<double> high = firstWhere(nearest, -1, false);
    const std::optional<double> low = firstWhere(nearest, 1, false);
    mark.highest = high ? *high + 1 : nearest - std::floor(nearest - mark.highest);
    mark.lowest = low ? *low - 1 : nearest + std::floor(mark.lowest - nearest);
}

// How far to the side of the pie a slice's middle lies, from none at the top and the bottom to one
// at three and nine o'clock: the marks of the slices that lie least to the side go over first.
double Sideways(double middle) {
    return std::abs(Along(middle, 1).x());
}

double ColumnHeight(const std::vector<ColumnMark>& column) {
    double height = 0;
    for (const ColumnMark& mark : column)
        height += mark.size.height() + kColumnGap;
    return column.empty() ? 0 : height - kColumnGap;
}

// Leaves the marks of a column's `count` smallest shares out.
void LeaveOutSmallest(std::vector<ColumnMark>& column, int count) {
    for (; count > 0 && !column.empty(); --count)
        column.erase(
            std::min_element(column.begin(), column.end(),
                             [](const ColumnMark& a, const ColumnMark& b) { return a.value < b.value; }));
}

// Hands a side's mark whose slice lies nearest the top or the bottom of the pie over to the other
// side, if that side's column has room for it within `height`; whether one went over.
bool HandOver(std::vector<ColumnMark>& from, std::vector<ColumnMark>& to, double height) {
    const auto over =
        std::min_element(from.begin(), from.end(),
                         [](const ColumnMark& a, const ColumnMark& b) { return a.sideways < b.sideways; });
    if (over == from.end() || ColumnHeight(to) + kColumnGap + over->size.height() > height) return false;
    to.push_back(*over);
    from.erase(over);
    return true;
}

// Keeps each side's column within `height`: while a side is too full, its mark nearest the other
// side goes over, if that has room; then the smallest shares of a side still too full are left
// out, the fewest that make it fit.
void BalanceColumns(std::vector<ColumnMark>& right, std::vector<ColumnMark>& left, double height) {
    while (ColumnHeight(right) > height && HandOver(right, left, height)) {
    }
    while (ColumnHeight(left) > height && HandOver(left, right, height)) {
    }
    for (std::vector<ColumnMark>* column : {&right, &left})
        while (ColumnHeight(*column) > height)
            LeaveOutSmallest(*column, 1);
}

// Where a slice's mark stands in a side's column, from top to bottom: the order of the slices round
// the pie, clockwise down the right side and anticlockwise down the left, from the top. A mark
// handed over from the other side keeps its place in that order: one from just left of twelve
// o'clock stands above the right side's own, one from just right of six o'clock below them.
double ColumnOrder(double middle, bool onRight) {
    const double angle = std::fmod(std::fmod(middle, 360.0) + 360.0, 360.0);
    return onRight ? (angle >= 270 ? angle - 360 : angle) : -(angle < 90 ? angle + 360 : angle);
}

// Stacks a column's marks in the order of their slices round the pie from top to bottom, each as
// near the top it wants as the others leave it: marks that would overlap are pushed apart, those
// above up and those below down, as a run spread about the tops its marks want, within top and
// bottom; so no two overlap and their arms keep the slices' order.
void StackColumn(std::vector<ColumnMark>& column, bool onRight, double top, double bottom) {
    for (ColumnMark& mark : column)
        mark.order = ColumnOrder(mark.middle, onRight);
    std::stable_sort(column.begin(), column.end(),
                     [](const ColumnMark& a, const ColumnMark& b) { return a.order < b.order; });
    // Runs of marks one right below the other: their first mark and their height.
    struct Run {
        std::size_t first;
        double height;
        double top;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < column.size(); ++i) {
        runs.push_back({i, column[i].size.height(), 0});
        for (;;) {
            Run& run = runs.back();
            // The run's top where its marks are nearest, on the whole, to where they want.
            double offset = 0;
            double sum = 0;
            for (std::size_t k = run.first; k <= i; ++k) {
                sum += column[k].wanted - offset;
                offset += column[k].size.height() + kColumnGap;
            }
            // Within the plot, and where every mark of the run can be reached, if the run allows.
            double high = top;
            double low = std::max(top, bottom - run.height);
            offset = 0;
            for (std::size_t k = run.first; k <= i; ++k) {
                high = std::max(high, column[k].highest - offset);
                low = std::min(low, column[k].lowest - offset);
                offset += column[k].size.height() + kColumnGap;
            }
            if (high > low) {
                high = top;
                low = std::max(top, bottom - run.height);
            }
            run.top = std::clamp(sum / double(i - run.first + 1), high, low);
            if (runs.size() < 2) break;
            Run& above = runs[runs.size() - 2];
            if (above.top + above.height + kColumnGap <= run.top) break;
            above.height += kColumnGap + run.height;
            runs.pop_back();
        }
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        double at = runs[r].top;
        const std::size_t last = r + 1 < runs.size() ? runs[r + 1].first : column.size();
        for (std::size_t k = runs[r].first; k < last; ++k) {
            column[k].top = at;
            at += column[k].size.height() + kColumnGap;
        }
    }
}

// The arms a mark may have from its slice's rim to `elbow`, where it turns level to the mark's side
// at `end`, the shortest first: straight to the elbow, out along the slice's middle first, or
// first turned off the middle to either side, as arms of slices side by side fan out. Of arms as
// long, the one named first here. Most marks take the first, the straight arm, which no other
// is shorter than: the others are weighed only once a mark asks for more, and an arm is made
// only when it is asked for.
class ArmChoice {
public:
    ArmChoice(double middle, const QPointF& start, const QPointF& center, double radius, const QPointF& elbow,
              const QPointF& end);
    // Whether there is an arm k.
    bool has(std::size_t k);
    const QPointF& start() const { return m_start; }
    const QPointF& elbow() const { return m_elbow; }
    const QPointF& end() const { return m_end; }
    // The arm k, the shortest 0, prepared for the checks of free room.
    Arm& at(std::size_t k);
    // The way the arm k leaves the rim, in whole degrees clockwise from twelve o'clock.
    int direction(std::size_t k);
    // The bounds of every arm there is.
    const QRectF& reach();

private:
    // An arm's length, and the corner it turns at before its elbow, if any.
    struct Way {
        double length;
        QPointF via;
        bool straight;
        std::optional<int> direction; // once asked
    };
    void add(const std::optional<QPointF>& via);
    void weighAll();

    double m_middle;
    QPointF m_center;
    double m_radius;
    bool m_weighed = false;
    QRectF m_reach;
    QPointF m_start;
    QPointF m_elbow;
    QPointF m_end;
    std::vector<Way> m_ways;
    // The arms made: the straight one, and for each other way its arm in m_arms (-1 before). An
    // arm made stays where it is: a mark laid out points to its arm.
    std::optional<Arm> m_straight;
    std::vector<int> m_made;
    std::vector<Arm> m_arms;
};

ArmChoice::ArmChoice(double middle, const QPointF& start, const QPointF& center, double radius,
                     const QPointF& elbow, const QPointF& end)
    : m_middle(middle), m_center(center), m_radius(radius), m_start(start), m_elbow(elbow), m_end(end) {
    add(std::nullopt);
    m_made.assign(1, -1);
}

bool ArmChoice::has(std::size_t k) {
    if (k > 0) weighAll();
    return k < m_ways.size();
}

void ArmChoice::weighAll() {
    if (m_weighed) return;
    m_weighed = true;
    const double middle = m_middle;
    const QPointF& center = m_center;
    const double radius = m_radius;
    const QPointF& elbow = m_elbow;
    const QPointF& end = m_end;
    m_ways.reserve(kMostArms);
    for (const double reach : kArms) {
        const QPointF bend = center + Along(middle, radius + kSliceArmGap + radius * reach);
        // Only a bend short of the elbow: the arm never turns back.
        if ((bend.x() - elbow.x()) * (end.x() - elbow.x()) < 0) add(bend);
    }
    const QPointF way = elbow - m_start;
    const double straight = qRadiansToDegrees(std::atan2(way.x(), -way.y()));
    // Each way a fan may turn, one pixel long, or none where it turns too far off the middle.
    std::array<std::array<std::optional<QPointF>, 2>, kFans + 1> turns;
    for (int fan = 1; fan <= kFans; ++fan)
        for (const int side : {-1, 1}) {
            const double angle = straight + side * fan * kFanStep;
            if (std::abs(std::remainder(angle - middle, 360.0)) <= kFanLimit)
                turns[std::size_t(fan)][side > 0] = Along(angle, 1);
        }
    for (int fan = 1; fan <= kFans; ++fan)
        for (const double length : kFanLengths)
            for (const int side : {-1, 1})
                if (const std::optional<QPointF>& turn = turns[std::size_t(fan)][side > 0])
                    add(m_start + *turn * length);
    // The shortest first: an arm that goes out of its way only as far as its neighbours make it.
    // The straight arm stays first: no arm through another corner is shorter.
    std::stable_sort(m_ways.begin() + 1, m_ways.end(),
                     [](const Way& a, const Way& b) { return a.length < b.length; });
    m_made.resize(m_ways.size(), -1);
    // Room for every other arm, so that an arm made stays where it is.
    m_arms.reserve(m_ways.size() - 1);
    m_reach = Spanning(LineBounds(QLineF(m_start, m_elbow)), LineBounds(QLineF(m_elbow, m_end)));
    for (const Way& way : m_ways)
        if (!way.straight) m_reach = Spanning(m_reach, QRectF(way.via, QSizeF(0, 0)));
}

void ArmChoice::add(const std::optional<QPointF>& via) {
    if (!via) {
        m_ways.push_back({Distance(m_start, m_elbow) + Distance(m_elbow, m_end), QPointF(), true, {}});
        return;
    }
    m_ways.push_back(
        {Distance(m_start, *via) + Distance(*via, m_elbow) + Distance(m_elbow, m_end), *via, false, {}});
}

int ArmChoice::direction(std::size_t k) {
    if (k > 0) weighAll();
    Way& way = m_ways[k];
    if (!way.direction) {
        const QPointF out = (way.straight ? m_elbow : way.via) - m_start;
        way.direction = qRound(qRadiansToDegrees(std::atan2(out.x(), -out.y())));
    }
    return *way.direction;
}

const QRectF& ArmChoice::reach() {
    weighAll();
    return m_reach;
}

Arm& ArmChoice::at(std::size_t k) {
    if (k == 0) {
        if (!m_straight) {
            m_straight.emplace(Arm{m_start, m_elbow, m_end});
            m_straight->Prepare();
        }
        return *m_straight;
    }
    weighAll();
    int& made = m_made[k];
    if (made < 0) {
        const Way& way = m_ways[k];
        made = int(m_arms.size());
        m_arms.push_back(way.straight ? Arm{m_start, m_elbow, m_end} : Arm{m_start, way.via, m_elbow, m_end});
        m_arms.back().Prepare();
    }
    return m_arms[std::size_t(made)];
}

// The size of a pie whose marks beside it keep their room inside the plot area: the largest pie, up
// to the chart's usual 0.7 of the plot area, that leaves room for the widest and the tallest mark
// beside and above it.
constexpr double kSmallestPie = 0.2;
double PieSizeForLabels(const QRectF& plotArea, const QSizeF& largest) {
    constexpr double kLargest = 0.7;
    constexpr double kMargin = 4;
    const double side = std::min(plotArea.width(), plotArea.height());
    if (side <= 0) return kSmallestPie;
    const double reach = 1 + kArms[0];
    const double radius = std::min(plotArea.width() / 2 - largest.width() - kArmTick,
                                   plotArea.height() / 2 - largest.height()) -
                          kSliceArmGap - kMargin;
    return std::clamp(2 * radius / reach / side, kSmallestPie, kLargest);
}

// The arms a slice's mark may have from one place it stood in its column, and for each the verdict
// on the pie and the other arms' starts, once asked. Marks left out take their starts with them, so
// an arm found clear stays clear; one found passing by a start is asked again once that start has
// gone.
struct Arms {
    ArmChoice choice;
    std::vector<int> clear;
};

// A mark laid out: its slice, its box, its arm, and the bounds of both.
struct Placed {
    int slice;
    QRectF box;
    const Arm* arm;
    QRectF bounds;
};

// Where the arm of a mark laid out leaves the rim.
struct Start {
    double x;
    int slice;
    QPointF at;
};

// A mark to lay out: its slice, its box, whether the box stands inside the plot area and off the
// pie, and the arms it may have (the shortest first).
struct Candidate {
    int slice;
    QRectF box;
    bool boxFits;
    Arms* arms;
    // The mark laid out that refused its last arm.
    std::size_t refusedBy = std::numeric_limits<std::size_t>::max();
};

// What the layout of a run rested on besides its own marks: the bounds of every arm it weighed
// against the marks laid out before it, with its mark's box (a mark laid out further away than
// those keeps clear of them all), and the slices whose arms' starts refused one of its arms.
struct Reliance {
    std::optional<QRectF> asked;
    std::vector<int> starts;

    void ask(const QRectF& reach) { asked = asked ? Spanning(*asked, reach) : reach; }
    void refusedBy(int slice) {
        if (std::find(starts.begin(), starts.end(), slice) == starts.end()) starts.push_back(slice);
    }
};

// A mark laid out as a later layout finds it, whatever became of the arms it was given: its slice,
// its box and its arm's corners.
struct LaidOutMark {
    int slice;
    QRectF box;
    std::array<QPointF, 4> corners;
    int count;

    bool operator==(const LaidOutMark& other) const {
        return slice == other.slice && box == other.box && count == other.count &&
               std::equal(corners.begin(), corners.begin() + count, other.corners.begin());
    }
};

// How a run was laid out, and what that rested on: a later layout of the same marks (a mark handed
// over or left out elsewhere) takes the same arms where the marks laid out before it near those it
// weighed, the starts that refused it and the bound of tries left are as they were, and counts the
// tries again, so that the marks shown are those that trying every arm again would show.
struct RunOutcome {
    std::vector<std::pair<int, QRectF>> marks; // the run's slices and boxes
    Reliance reliance;
    std::vector<LaidOutMark> nearBefore; // by slice
    int triesBefore = 0;                 // of the layout, when the run began
    int triesUsed = 0;
    std::vector<std::pair<std::size_t, std::size_t>> placed; // the marks that found an arm, and their arms
    int left = 0;
};

// What a layout of a pie's marks is given, whatever the pie's size: of each slice, whether it has a
// label, its middle (in degrees clockwise from twelve o'clock), its share and its label's size; the
// plot area and the pie's centre. Read from the series once, so that layouts of several sizes may
// run on threads of their own.
struct PieGround {
    std::vector<PieLabel> slices;
    QRectF plot;
    QPointF center;
};

// The marks of the slices of a pie of `radius`: a column of
// marks on each side of the pie, each mark joined to its slice by the first free arm it may have.
// room() tells how many marks the two columns hold, whatever the pie's size: no pie shows more.
//
// The layout is tried again and again (marks go over to the other side or are left out, runs of
// marks try their arms in turn), so what does not change between tries is worked out once: the
// tops a mark may have on a side, the arms it may have from its place in its column, whether an arm
// clears the pie and the other arms' starts, and how a run was laid out (RunOutcome). A try then
// only asks the marks laid out before it, first by their bounds.
class PieLayout {
public:
    // Once the bound of tries is spent, `whenSpent` is called; the layout stops early, its marks of no
    // use, once `stop` is set.
    PieLayout(const PieGround& ground, double radius, int& triesLeft, std::function<void()> whenSpent = {},
              const std::atomic<bool>* stop = nullptr);
    std::size_t room() const { return m_room; }
    std::vector<PieMark> marks();

private:
    class RunLayout;

    void fillColumns(const std::vector<PieLabel>& slices);
    Arms* armsFrom(const ColumnMark& mark, const QPointF& elbow, const QPointF& end);
    bool crossesPie(const Arm& arm) const;
    int passedStart(int slice, const Arm& arm) const;
    bool keepsClearFrom(Candidate& mark, std::size_t k, std::size_t from, std::size_t to,
                        const std::vector<std::size_t>* near = nullptr, Reliance* reliance = nullptr) const;
    bool isFree(Candidate& mark, std::size_t k, std::size_t count, const std::vector<std::size_t>* near,
                Reliance& reliance);
    void place(const Candidate& mark, std::size_t k);
    void setStarts();
    std::vector<std::vector<Candidate>> columnRuns(bool onRight);
    std::vector<LaidOutMark> laidOutNear(const QRectF& asked, std::size_t count) const;
    const RunOutcome* knownOutcome(const std::vector<Candidate>& run) const;
    int layOutRun(std::vector<Candidate>& run);
    std::pair<int, int> layOut();
    std::vector<PieMark> shown() const;

    QRectF m_plot;
    QPointF m_center;
    double m_radius;
    double m_reach; // from the pie's centre to the columns' elbows
    int& m_triesLeft;
    std::function<void()> m_whenSpent;
    const std::atomic<bool>* m_stop;
    // A column of marks on each side of the pie, the marks of the slices whose middles lie on that
    // side, each level with the end of its arm where it can be.
    std::vector<ColumnMark> m_right;
    std::vector<ColumnMark> m_left;
    std::size_t m_room = 0;
    // Of each slice, the places it stood at last, the latest last.
    std::vector<std::vector<std::unique_ptr<Arms>>> m_armsOf;
    std::vector<Placed> m_shown;
    // Where the arms of the marks laid out leave the rim, from left to right: an arm keeps clear of
    // them all, also of those whose marks come after it, so that it takes no slice's way out.
    std::vector<Start> m_starts;
    std::vector<char> m_isStart; // by slice
    std::vector<QPointF> m_startOf; // where each slice's arm leaves the rim
    // The runs laid out, by the slice of their first mark.
    std::vector<std::vector<RunOutcome>> m_outcomes;
};

PieLayout::PieLayout(const PieGround& ground, double radius, int& triesLeft, std::function<void()> whenSpent,
                     const std::atomic<bool>* stop)
    : m_plot(ground.plot), m_center(ground.center), m_radius(radius),
      m_reach(radius + kSliceArmGap + radius * kArms[0]), m_triesLeft(triesLeft),
      m_whenSpent(std::move(whenSpent)), m_stop(stop), m_armsOf(ground.slices.size()),
      m_isStart(ground.slices.size(), 0), m_startOf(ground.slices.size()), m_outcomes(ground.slices.size()) {
    fillColumns(ground.slices);
}

void PieLayout::fillColumns(const std::vector<PieLabel>& slices) {
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const PieLabel& slice = slices[i];
        if (!slice.shown) continue;
        const double wanted = m_center.y() + Along(slice.middle, m_reach).y() - slice.size.height() / 2;
        m_startOf[i] = m_center + Along(slice.middle, m_radius + kSliceArmGap);
        (Along(slice.middle, 1).x() >= 0 ? m_right : m_left)
            .push_back(
                {int(i), slice.size, slice.middle, slice.value, wanted, 0, 0, 0, 0, Sideways(slice.middle)});
    }
    BalanceColumns(m_right, m_left, m_plot.height());
    m_room = m_right.size() + m_left.size();
}

Arms* PieLayout::armsFrom(const ColumnMark& mark, const QPointF& elbow, const QPointF& end) {
    constexpr std::size_t kPlacesKept = 4;
    std::vector<std::unique_ptr<Arms>>& places = m_armsOf[std::size_t(mark.slice)];
    const auto known = std::find_if(places.begin(), places.end(), [&](const std::unique_ptr<Arms>& arms) {
        return arms->choice.elbow() == elbow && arms->choice.end() == end;
    });
    if (known != places.end()) return known->get();
    if (places.size() == kPlacesKept) places.erase(places.begin());
    places.push_back(std::make_unique<Arms>(Arms{
        ArmChoice(mark.middle, m_startOf[std::size_t(mark.slice)], m_center, m_radius, elbow, end), {}}));
    return places.back().get();
}

bool PieLayout::crossesPie(const Arm& arm) const {
    for (int k = 0; k < arm.segments(); ++k)
        if (DistanceToSegment(m_center, arm.segment(k)) < m_radius) return true;
    return false;
}

// The slice whose start an arm of the mark of `slice` passes by, or kClear: only the starts beside
// the arm's pieces past its own start can be passed by.
int PieLayout::passedStart(int slice, const Arm& arm) const {
    if (arm.farCount == 0) return kClear;
    const double margin = kArmsApart + kBoundsSlack;
    auto start = std::lower_bound(m_starts.begin(), m_starts.end(), arm.farBounds.left() - margin,
                                  [](const Start& start, double x) { return start.x < x; });
    for (; start != m_starts.end() && start->x <= arm.farBounds.right() + margin; ++start)
        if (start->slice != slice && PassesBy(arm, start->at)) return start->slice;
    return kClear;
}

// Whether an arm and the box about its mark (`apart`, its bounds with the arm's `reach`) keep clear
// of a mark laid out: the box apart from the other's, neither arm crossing the other's mark, the
// arms apart. Most marks laid out lie far away, which their bounds tell at once.
bool KeepsClearOf(const Arm& arm, const QRectF& apart, const QRectF& reach, const Placed& p) {
    if (!BoundsNear(reach, p.bounds, kArmsApart)) return true;
    return !Overlap(p.box, apart) && !ArmCrosses(arm, p.box) && !ArmCrosses(*p.arm, apart) &&
           !ArmsMeet(arm, *p.arm);
}

// Whether the arm k of a mark keeps clear of the marks laid out from `from` to `to`, or of those of
// them `near` names.
bool PieLayout::keepsClearFrom(Candidate& mark, std::size_t k, std::size_t from, std::size_t to,
                               const std::vector<std::size_t>* near, Reliance* reliance) const {
    const Arm& arm = mark.arms->choice.at(k);
    const QRectF apart = mark.box.adjusted(-kMarkApart, -kMarkApart, kMarkApart, kMarkApart);
    const QRectF reach = Spanning(arm.bounds, apart);
    if (reliance) reliance->ask(reach);
    // The mark laid out that refused the mark's last arm mostly refuses the next one too: it is
    // asked first.
    const std::size_t last = mark.refusedBy;
    if (last >= from && last < to && !KeepsClearOf(arm, apart, reach, m_shown[last])) return false;
    const auto refuses = [&](std::size_t n) {
        if (n == last || KeepsClearOf(arm, apart, reach, m_shown[n])) return false;
        mark.refusedBy = n;
        return true;
    };
    if (near) return std::none_of(near->begin(), near->end(), refuses);
    for (std::size_t n = from; n < to; ++n)
        if (refuses(n)) return false;
    return true;
}

// Whether the arm k of a mark is free of the pie, of the other marks' starts and of the first
// `count` marks laid out, and its box stands inside the plot area and off the pie.
// What the verdict rested on goes to `reliance`.
bool PieLayout::isFree(Candidate& mark, std::size_t k, std::size_t count,
                       const std::vector<std::size_t>* near, Reliance& reliance) {
    if (!mark.boxFits) return false;
    // The pie first, the marks laid out next, the other arms' starts last: those cost the most.
    int& clear = Verdict(mark.arms->clear, k);
    if (clear == kUnasked) clear = crossesPie(mark.arms->choice.at(k)) ? kCrossesPie : kClearOfPie;
    if (clear == kCrossesPie) return false;
    if (clear < 0 || !m_isStart[std::size_t(clear)]) {
        if (!keepsClearFrom(mark, k, 0, count, near, &reliance)) return false;
        if (clear != kClear) clear = passedStart(mark.slice, mark.arms->choice.at(k));
    }
    if (clear >= 0) reliance.refusedBy(clear);
    return clear == kClear;
}

void PieLayout::place(const Candidate& mark, std::size_t k) {
    const Arm& arm = mark.arms->choice.at(k);
    m_shown.push_back({mark.slice, mark.box, &arm, Spanning(arm.bounds, mark.box)});
}

// Lays out a run of marks whose arms leave the rim at one place, each with the shortest free arm
// that leaves every later mark of the run a free arm too: the shortest arm of one can take the only
// way out the next has. Where no such choice is found within a bound of tries, each mark takes the
// shortest free arm left to it.
class PieLayout::RunLayout {
public:
    RunLayout(PieLayout& layout, std::vector<Candidate>& run)
        : m_layout(layout), m_run(run), m_before(layout.m_shown.size()), m_freeBefore(run.size()),
          m_clearOf(run.size() * run.size()), m_nearBefore(run.size()),
          m_refusedBy(run.size(), std::numeric_limits<std::size_t>::max()) {}
    // Lays the run out; how it was laid out, and what that rested on.
    RunOutcome layOut();

private:
    const std::vector<std::size_t>* nearOf(std::size_t i);
    bool isFree(std::size_t i, std::size_t k);
    bool keepsClearOfRun(std::size_t i, std::size_t k);
    void place(std::size_t i, std::size_t k);
    void unplace();
    bool placeFrom(std::size_t i);
    int placeEach();

    PieLayout& m_layout;
    std::vector<Candidate>& m_run;
    // Whether an arm is free of the marks laid out before the run, which stay while the run tries
    // its arms, is asked once; so is whether it keeps clear of the arm a of the run's mark j, kept
    // at a * kMostArms + k of m_clearOf[j * run.size() + i] (-1 before).
    std::size_t m_before;
    std::vector<std::vector<signed char>> m_freeBefore;
    std::vector<std::vector<signed char>> m_clearOf;
    std::vector<std::pair<std::size_t, std::size_t>> m_placed; // the run's marks laid out, and their arms
    // Of the marks laid out before the run, those near any arm a mark may have, once it asks for
    // more than its straight arm.
    std::vector<std::optional<std::vector<std::size_t>>> m_nearBefore;
    int m_tries = kTriesPerRun;
    Reliance m_reliance;
    std::vector<std::size_t> m_refusedBy; // of each mark, the mark of the run that refused its last arm
};

RunOutcome PieLayout::RunLayout::layOut() {
    RunOutcome outcome;
    outcome.triesBefore = m_layout.m_triesLeft;
    outcome.left = m_run.size() > 1 && placeFrom(0) ? 0 : placeEach();
    outcome.triesUsed = outcome.triesBefore - m_layout.m_triesLeft;
    outcome.reliance = std::move(m_reliance);
    outcome.placed = std::move(m_placed);
    for (const Candidate& mark : m_run)
        outcome.marks.emplace_back(mark.slice, mark.box);
    if (outcome.reliance.asked) outcome.nearBefore = m_layout.laidOutNear(*outcome.reliance.asked, m_before);
    return outcome;
}

const std::vector<std::size_t>* PieLayout::RunLayout::nearOf(std::size_t i) {
    std::optional<std::vector<std::size_t>>& near = m_nearBefore[i];
    if (!near) {
        const QRectF apart = m_run[i].box.adjusted(-kMarkApart, -kMarkApart, kMarkApart, kMarkApart);
        const QRectF reach = Spanning(m_run[i].arms->choice.reach(), apart);
        near.emplace();
        for (std::size_t n = 0; n < m_before; ++n)
            if (BoundsNear(reach, m_layout.m_shown[n].bounds, kArmsApart)) near->push_back(n);
    }
    return &*near;
}

bool PieLayout::RunLayout::isFree(std::size_t i, std::size_t k) {
    signed char& free = Known(m_freeBefore[i], k);
    if (free == 0 || !m_run[i].boxFits) return false;
    // The run's marks laid out stand right beside the mark and refuse most of its arms that are
    // refused: they are asked first, the marks laid out before the run only of an arm they leave.
    if (!keepsClearOfRun(i, k)) return false;
    if (free < 0)
        free = m_layout.isFree(m_run[i], k, m_before, k > 0 ? nearOf(i) : nullptr, m_reliance) ? 1 : 0;
    return free == 1;
}

// Whether the arm k of the run's mark i keeps clear of the run's marks laid out.
bool PieLayout::RunLayout::keepsClearOfRun(std::size_t i, std::size_t k) {
    const auto keepsClearOf = [&](std::size_t n) {
        const auto [j, a] = m_placed[n];
        signed char& clear = Known(m_clearOf[j * m_run.size() + i], a * kMostArms + k);
        if (clear < 0) clear = m_layout.keepsClearFrom(m_run[i], k, m_before + n, m_before + n + 1) ? 1 : 0;
        return clear == 1;
    };
    // As with the marks laid out before the run, the one of the run that refused the mark's last
    // arm is asked first.
    std::size_t& last = m_refusedBy[i];
    if (last < m_placed.size() && !keepsClearOf(last)) return false;
    for (std::size_t n = 0; n < m_placed.size(); ++n)
        if (n != last && !keepsClearOf(n)) {
            last = n;
            return false;
        }
    return true;
}

void PieLayout::RunLayout::place(std::size_t i, std::size_t k) {
    m_layout.place(m_run[i], k);
    m_placed.emplace_back(i, k);
}

void PieLayout::RunLayout::unplace() {
    m_layout.m_shown.pop_back();
    m_placed.pop_back();
}

// Lays out the run's marks from i on so that each has a free arm; whether that was found.
bool PieLayout::RunLayout::placeFrom(std::size_t i) {
    if (i == m_run.size()) return true;
    // The ways out tried in vain: another arm that leaves the rim the same way, only longer, leaves
    // the later marks no more room.
    std::array<int, kMostArms> failed;
    std::size_t failures = 0;
    ArmChoice& arms = m_run[i].arms->choice;
    for (std::size_t k = 0; arms.has(k); ++k) {
        if (failures > 0 && std::find(failed.begin(), failed.begin() + std::ptrdiff_t(failures),
                                      arms.direction(k)) != failed.begin() + std::ptrdiff_t(failures))
            continue;
        if (--m_tries < 0 || --m_layout.m_triesLeft < 0) return false;
        if (!isFree(i, k)) continue;
        place(i, k);
        if (placeFrom(i + 1)) return true;
        unplace();
        failed[failures++] = arms.direction(k);
    }
    return false;
}

// Lays out each of the run's marks with the shortest free arm left to it; how many find none.
int PieLayout::RunLayout::placeEach() {
    int left = 0;
    for (std::size_t i = 0; i < m_run.size(); ++i) {
        ArmChoice& arms = m_run[i].arms->choice;
        std::size_t k = 0;
        while (arms.has(k) && !isFree(i, k))
            ++k;
        if (arms.has(k))
            place(i, k);
        else
            ++left;
    }
    return left;
}

// Clears the marks laid out and takes the starts of the marks both columns hold.
void PieLayout::setStarts() {
    m_shown.clear();
    for (const Start& start : m_starts)
        m_isStart[std::size_t(start.slice)] = 0;
    m_starts.clear();
    for (const std::vector<ColumnMark>* column : {&m_right, &m_left})
        for (const ColumnMark& mark : *column) {
            const QPointF& at = m_startOf[std::size_t(mark.slice)];
            m_starts.push_back({at.x(), mark.slice, at});
        }
    std::sort(m_starts.begin(), m_starts.end(), [](const Start& a, const Start& b) { return a.x < b.x; });
    for (const Start& start : m_starts)
        m_isStart[std::size_t(start.slice)] = 1;
}

// Stacks a side's column and gives its marks in the column's order with the arms they may have, in
// runs of marks whose arms leave the rim at one place.
std::vector<std::vector<Candidate>> PieLayout::columnRuns(bool onRight) {
    std::vector<ColumnMark>& column = onRight ? m_right : m_left;
    const int side = onRight ? 1 : -1;
    for (ColumnMark& mark : column)
        if (mark.reachedFrom != side) {
            SetReachableTops(mark, m_startOf[std::size_t(mark.slice)], m_center, m_radius,
                             m_center.x() + side * m_reach, m_plot.top(), m_plot.bottom());
            mark.reachedFrom = side;
        }
    StackColumn(column, onRight, m_plot.top(), m_plot.bottom());
    std::vector<std::vector<Candidate>> runs;
    for (const ColumnMark& mark : column) {
        const QPointF elbow(m_center.x() + side * m_reach, mark.top + mark.size.height() / 2);
        const QPointF end = elbow + QPointF(side * kArmTick, 0);
        const QRectF box(QPointF(onRight ? end.x() : end.x() - mark.size.width(), mark.top), mark.size);
        Arms* arms = armsFrom(mark, elbow, end);
        Candidate candidate{mark.slice, box,
                            m_plot.contains(box) && !Reaches(box, m_center, m_radius + kMarkApart), arms};
        if (runs.empty() ||
            Distance(runs.back().back().arms->choice.start(), arms->choice.start()) >= kArmStart)
            runs.emplace_back();
        runs.back().push_back(std::move(candidate));
    }
    return runs;
}

// Of the first `count` marks laid out, those whose bounds come near `asked`, by slice.
std::vector<LaidOutMark> PieLayout::laidOutNear(const QRectF& asked, std::size_t count) const {
    std::vector<LaidOutMark> near;
    for (std::size_t n = 0; n < count; ++n) {
        const Placed& p = m_shown[n];
        if (BoundsNear(asked, p.bounds, kArmsApart))
            near.push_back({p.slice, p.box, p.arm->corners, p.arm->count});
    }
    std::sort(near.begin(), near.end(),
              [](const LaidOutMark& a, const LaidOutMark& b) { return a.slice < b.slice; });
    return near;
}

// Whether a bound of tries met at the same try, or at none, by a run that tried `used` arms with
// `before` tries left, and by one with `now` left.
bool BoundMetAlike(int before, int now, int used) {
    return std::clamp(before, 0, used) == std::clamp(now, 0, used);
}

// An earlier layout of the same run whose verdicts all hold as the marks now stand, if any.
const RunOutcome* PieLayout::knownOutcome(const std::vector<Candidate>& run) const {
    const auto sameMarks = [&](const RunOutcome& outcome) {
        return std::equal(run.begin(), run.end(), outcome.marks.begin(), outcome.marks.end(),
                          [](const Candidate& mark, const std::pair<int, QRectF>& was) {
                              return mark.slice == was.first && mark.box == was.second;
                          });
    };
    for (const RunOutcome& outcome : m_outcomes[std::size_t(run.front().slice)]) {
        if (!sameMarks(outcome) || !BoundMetAlike(outcome.triesBefore, m_triesLeft, outcome.triesUsed))
            continue;
        const std::vector<int>& refused = outcome.reliance.starts;
        if (!std::all_of(refused.begin(), refused.end(),
                         [&](int slice) { return m_isStart[std::size_t(slice)]; }))
            continue;
        if (outcome.reliance.asked &&
            laidOutNear(*outcome.reliance.asked, m_shown.size()) != outcome.nearBefore)
            continue;
        return &outcome;
    }
    return nullptr;
}

// Lays out a run as an earlier layout did where nothing it rested on has changed, else tries its
// arms; how many of its marks are left without an arm.
int PieLayout::layOutRun(std::vector<Candidate>& run) {
    if (const RunOutcome* known = knownOutcome(run)) {
        m_triesLeft -= known->triesUsed;
        for (const auto& [i, k] : known->placed)
            place(run[i], k);
        return known->left;
    }
    std::vector<RunOutcome>& outcomes = m_outcomes[std::size_t(run.front().slice)];
    outcomes.push_back(RunLayout(*this, run).layOut());
    return outcomes.back().left;
}

// Lays both columns out, each mark with the first free arm it may have; how many marks of each side
// are left without one.
std::pair<int, int> PieLayout::layOut() {
    setStarts();
    std::pair<int, int> leftOut;
    for (const bool onRight : {true, false})
        for (std::vector<Candidate>& run : columnRuns(onRight))
            (onRight ? leftOut.first : leftOut.second) += layOutRun(run);
    return leftOut;
}

std::vector<PieMark> PieLayout::shown() const {
    std::vector<PieMark> laidOut;
    for (const Placed& p : m_shown)
        laidOut.push_back({p.slice, p.box, p.arm->polygon()});
    return laidOut;
}

// Marks a column holds may still find no free arm: the marks of slices side by side at the top or
// the bottom of the pie, stacked so far down or up their column that their arms would cross the
// pie. Then such a side hands its mark nearest the other side over, while the other has room; past
// that, it leaves out as many of its smallest shares as it left marks out, and the others are laid
// out again with the room those leave.
std::vector<PieMark> PieLayout::marks() {
    bool tookOver[2] = {false, false}; // whether the left side took marks over, whether the right did
    for (;;) {
        const auto [rightOut, leftOut] = layOut();
        if (m_whenSpent && m_triesLeft <= 0) std::exchange(m_whenSpent, {})();
        if (rightOut + leftOut == 0 || (m_stop && *m_stop)) return shown();
        // Marks go over one way only: a side that has taken marks over hands none back.
        if (rightOut > 0 && !tookOver[1] && HandOver(m_right, m_left, m_plot.height())) {
            tookOver[0] = true;
            continue;
        }
        if (leftOut > 0 && !tookOver[0] && HandOver(m_left, m_right, m_plot.height())) {
            tookOver[1] = true;
            continue;
        }
        LeaveOutSmallest(m_right, rightOut);
        LeaveOutSmallest(m_left, leftOut);
    }
}

// A pie's marks laid out at one size, and how many marks its columns hold.
struct SizedLayout {
    std::vector<PieMark> marks;
    std::size_t room = 0;
};

// Layouts of a pie at its sizes from one on, each on a thread of its own, begun as though the
// tries were spent: with none left, a size's layout no longer depends on the sizes before it.
// Dropped, they stop at their next layout of the columns and are let go.
class SizesWithoutTries {
public:
    SizesWithoutTries(const std::shared_ptr<const PieGround>& ground, const std::vector<double>& radii,
                      std::size_t from)
        : m_from(from) {
        for (std::size_t s = from; s < radii.size(); ++s)
            m_layouts.push_back(QtConcurrent::run([ground, stop = m_stop, radius = radii[s]] {
                int spent = 0;
                PieLayout layout(*ground, radius, spent, {}, stop.get());
                return SizedLayout{layout.marks(), layout.room()};
            }));
    }
    SizesWithoutTries(const SizesWithoutTries&) = delete;
    SizesWithoutTries& operator=(const SizesWithoutTries&) = delete;
    ~SizesWithoutTries() { *m_stop = true; }

    std::size_t from() const { return m_from; }
    SizedLayout layout(std::size_t size) { return m_layouts[size - m_from].result(); }

private:
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::size_t m_from;
    std::vector<QFuture<SizedLayout>> m_layouts;
};

// Lays the marks out with the pie at each of `radii` in turn, the largest first, handing each
// layout to `take` until it returns false. The sizes share one bound of tries: once that is spent,
// the sizes left are laid out at once on threads of their own while the one under way finishes.
// Past the first size the tries are often spent before the last, so from the second on the sizes
// after the one under way are begun at once, as though it will spend them, and dropped should it
// leave tries over.
void LayOutSizes(const std::shared_ptr<const PieGround>& ground, const std::vector<double>& radii,
                 const std::function<bool(SizedLayout)>& take) {
    std::unique_ptr<SizesWithoutTries> later;
    // With a single core, sizes begun ahead would only hold up the one under way.
    const bool aheadOnThreads = QThread::idealThreadCount() > 1;
    int triesLeft = kTriesPerLayout;
    for (std::size_t s = 0; s < radii.size(); ++s) {
        SizedLayout sized;
        if (later && s >= later->from()) {
            sized = later->layout(s);
        } else {
            const auto layOutLater = [&, s] {
                if (!later && s + 1 < radii.size())
                    later = std::make_unique<SizesWithoutTries>(ground, radii, s + 1);
            };
            if (s > 0 && aheadOnThreads) layOutLater();
            PieLayout layout(*ground, radii[s], triesLeft, layOutLater);
            sized = {layout.marks(), layout.room()};
            if (triesLeft > 0) later.reset();
        }
        if (!take(std::move(sized))) break;
    }
}

} // namespace

PieMarksLayout LayOutPieMarks(const std::vector<PieLabel>& labels, const QRectF& plot, const QPointF& center) {
    auto ground = std::make_shared<PieGround>(PieGround{labels, plot, center});
    QSizeF largest;
    for (const PieLabel& label : labels)
        largest = largest.expandedTo(label.size);
    // A pie whose marks find no free place beside it is made smaller, within limits, to give them
    // room: the largest pie that shows the most marks is kept. A smaller pie gives the columns no
    // more room: once they show all they hold, it is not tried.
    constexpr double kShrinks[] = {1, 0.9, 0.8, 0.7, 0.6};
    const double fitted = PieSizeForLabels(plot, largest);
    std::vector<double> pieSizes;
    std::vector<double> radii;
    for (const double shrink : kShrinks) {
        pieSizes.push_back(std::max(fitted * shrink, kSmallestPie));
        radii.push_back(std::min(plot.width(), plot.height()) / 2 * pieSizes.back());
        if (pieSizes.back() <= kSmallestPie) break;
    }
    PieMarksLayout chosen{{}, fitted};
    std::size_t tried = 0;
    LayOutSizes(ground, radii, [&](SizedLayout sized) {
        const double size = pieSizes[tried++];
        if (tried == 1 || sized.marks.size() > chosen.marks.size()) {
            chosen.marks = std::move(sized.marks);
            chosen.pieSize = size;
        }
        return chosen.marks.size() != sized.room;
    });
    std::sort(chosen.marks.begin(), chosen.marks.end(),
              [](const PieMark& a, const PieMark& b) { return a.slice < b.slice; });
    return chosen;
}
