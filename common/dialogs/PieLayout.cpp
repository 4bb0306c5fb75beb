#include "common/dialogs/PieLayout.h"

#include <QLineF>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr double kMarkApart = 2;   // pixels kept clear between two marks, and between a mark and the pie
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

// The pieces of an arm further than kArmStart from its start, where it keeps apart from other
// arms (at most two of each segment: a segment may pass by the start and leave again), each with
// its bounds, and the bounds of them all.
struct FarParts {
    std::array<QLineF, 6> parts;
    std::array<QRectF, 6> partBounds;
    int count = 0;
    QRectF bounds;
};

// An arm from a slice's rim to its mark, through three or four corners, with what the checks of
// free room ask of it again and again: its bounds, the bounds of each segment, and its far parts.
class Arm {
public:
    Arm(std::initializer_list<QPointF> points);
    const QPointF& start() const { return m_corners[0]; }
    int segments() const { return m_count - 1; }
    QLineF segment(int k) const { return {m_corners[std::size_t(k)], m_corners[std::size_t(k) + 1]}; }
    const QRectF& bounds() const { return m_bounds; }
    const QRectF& segmentBounds(int k) const { return m_segmentBounds[std::size_t(k)]; }
    const FarParts& far() const { return m_far; }
    QPolygonF polygon() const { return QPolygonF(m_corners.begin(), m_corners.begin() + m_count); }
    const std::array<QPointF, 4>& corners() const { return m_corners; }

private:
    std::array<QPointF, 4> m_corners;
    int m_count = 0;
    QRectF m_bounds;
    std::array<QRectF, 3> m_segmentBounds;
    FarParts m_far;
};

// Adds to `far` the pieces of `segment` that lie at least kArmStart away from `start` (none, one or
// two).
void AddFarParts(FarParts& far, const QPointF& start, const QLineF& segment) {
    const auto add = [&](const QLineF& part) { far.parts[std::size_t(far.count++)] = part; };
    const QPointF d = segment.p2() - segment.p1();
    const QPointF f = segment.p1() - start;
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

Arm::Arm(std::initializer_list<QPointF> points) {
    for (const QPointF& point : points)
        m_corners[std::size_t(m_count++)] = point;
    double left = m_corners[0].x(), right = left, top = m_corners[0].y(), bottom = top;
    for (int k = 1; k < m_count; ++k) {
        const QPointF& at = m_corners[std::size_t(k)];
        left = std::min(left, at.x());
        right = std::max(right, at.x());
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
        m_segmentBounds[std::size_t(k) - 1] = LineBounds(segment(k - 1));
    }
    m_bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    for (int k = 0; k < segments(); ++k)
        AddFarParts(m_far, start(), segment(k));
    for (int k = 0; k < m_far.count; ++k) {
        m_far.partBounds[std::size_t(k)] = LineBounds(m_far.parts[std::size_t(k)]);
        m_far.bounds =
            k == 0 ? m_far.partBounds[0] : Spanning(m_far.bounds, m_far.partBounds[std::size_t(k)]);
    }
}

bool Crosses(const QLineF& line, const QRectF& box) {
    if (!BoundsNear(LineBounds(line), box, kBoundsSlack)) return false;
    if (box.contains(line.p1()) || box.contains(line.p2())) return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    return std::any_of(std::begin(edges), std::end(edges), [&](const QLineF& edge) {
        return line.intersects(edge) == QLineF::BoundedIntersection;
    });
}

bool ArmCrosses(const Arm& arm, const QRectF& box) {
    if (!BoundsNear(arm.bounds(), box, 0)) return false;
    for (int k = 0; k < arm.segments(); ++k)
        if (BoundsNear(arm.segmentBounds(k), box, kBoundsSlack) && Crosses(arm.segment(k), box)) return true;
    return false;
}

// Whether an arm, past its start, comes nearer than kArmsApart to a point: an arm passing by where
// another slice's arm leaves the rim would seem to leave from there too.
bool PassesBy(const Arm& arm, const QPointF& point) {
    const QRectF at(point, QSizeF(0, 0));
    const FarParts& far = arm.far();
    if (far.count == 0 || !BoundsNear(far.bounds, at, kArmsApart + kBoundsSlack)) return false;
    for (std::size_t k = 0; k < std::size_t(far.count); ++k)
        if (BoundsNear(far.partBounds[k], at, kArmsApart + kBoundsSlack) &&
            DistanceToSegment(point, far.parts[k]) < kArmsApart)
            return true;
    return false;
}

// Whether two arms cross other than where both leave the rim: arms whose slices meet at the rim
// may touch there.
bool ArmsCross(const Arm& a, const Arm& b) {
    for (int i = 0; i < a.segments(); ++i)
        for (int j = 0; j < b.segments(); ++j) {
            QPointF meeting;
            if (BoundsNear(a.segmentBounds(i), b.segmentBounds(j), kBoundsSlack) &&
                a.segment(i).intersects(b.segment(j), &meeting) == QLineF::BoundedIntersection &&
                (Distance(meeting, a.start()) > kArmTouch || Distance(meeting, b.start()) > kArmTouch))
                return true;
        }
    return false;
}

// Whether either arm, past its start, comes nearer than kArmsApart to the other arm, its start
// included.
bool ArmsRunClose(const Arm& a, const Arm& b) {
    if (PassesBy(a, b.start()) || PassesBy(b, a.start())) return true;
    const FarParts& aFar = a.far();
    const FarParts& bFar = b.far();
    if (aFar.count == 0 || bFar.count == 0 ||
        !BoundsNear(aFar.bounds, bFar.bounds, kArmsApart + kBoundsSlack))
        return false;
    for (std::size_t i = 0; i < std::size_t(aFar.count); ++i)
        for (std::size_t j = 0; j < std::size_t(bFar.count); ++j)
            if (BoundsNear(aFar.partBounds[i], bFar.partBounds[j], kArmsApart + kBoundsSlack) &&
                SegmentsDistance(aFar.parts[i], bFar.parts[j]) < kArmsApart)
                return true;
    return false;
}

// Whether a box comes nearer than `distance` to a point.
bool Reaches(const QRectF& box, const QPointF& point, double distance) {
    const QPointF nearest(std::clamp(point.x(), box.left(), box.right()),
                          std::clamp(point.y(), box.top(), box.bottom()));
    return Distance(nearest, point) < distance;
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

// A side's mark whose slice lies nearest the top or the bottom of the pie, if the other side's column
// has room for it within `height`.
std::vector<ColumnMark>::iterator MarkGoingOver(std::vector<ColumnMark>& from,
                                                const std::vector<ColumnMark>& to, double height) {
    const auto over =
        std::min_element(from.begin(), from.end(), [](const ColumnMark& a, const ColumnMark& b) {
            return Sideways(a.middle) < Sideways(b.middle);
        });
    return over == from.end() || ColumnHeight(to) + kColumnGap + over->size.height() > height ? from.end()
                                                                                              : over;
}

// Hands a side's mark whose slice lies nearest the top or the bottom of the pie over to the other
// side, if that side's column has room for it within `height`; whether one went over.
bool HandOver(std::vector<ColumnMark>& from, std::vector<ColumnMark>& to, double height) {
    const auto over = MarkGoingOver(from, to, height);
    if (over == from.end()) return false;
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
    std::stable_sort(column.begin(), column.end(), [onRight](const ColumnMark& a, const ColumnMark& b) {
        return ColumnOrder(a.middle, onRight) < ColumnOrder(b.middle, onRight);
    });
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
// long, the one named first here. Most marks take the first, the straight arm, which no other is
// shorter than: the others are weighed only once a mark asks for more, and an arm is made only
// when it is asked for.
class ArmChoice {
public:
    ArmChoice(double middle, const QPointF& start, const QPointF& center, double radius, const QPointF& elbow,
              const QPointF& end);
    // Whether there is an arm k.
    bool has(std::size_t k);
    const QPointF& start() const { return m_start; }
    bool endsAt(const QPointF& elbow, const QPointF& end) const { return m_elbow == elbow && m_end == end; }
    // The arm k, the shortest 0.
    const Arm& at(std::size_t k);
    // The way the arm k leaves the rim, in whole degrees clockwise from twelve o'clock.
    int direction(std::size_t k);

private:
    // An arm's length, and the corner it turns at before its elbow (but the straight arm's, first).
    struct Way {
        double length;
        QPointF via;
    };
    void add(const QPointF& via);
    void weighAll();

    double m_middle;
    QPointF m_center;
    double m_radius;
    QPointF m_start;
    QPointF m_elbow;
    QPointF m_end;
    double m_tick; // the length of the arm's level end
    std::vector<Way> m_ways;
    bool m_weighed = false;
    // The arms made, by way (-1 before), in m_arms; the straight one apart, so that an arm made
    // stays where it is once the others are weighed: a mark laid out points to its arm.
    std::optional<Arm> m_straight;
    std::vector<int> m_made;
    std::vector<Arm> m_arms;
};

ArmChoice::ArmChoice(double middle, const QPointF& start, const QPointF& center, double radius,
                     const QPointF& elbow, const QPointF& end)
    : m_middle(middle), m_center(center), m_radius(radius), m_start(start), m_elbow(elbow), m_end(end),
      m_tick(Distance(elbow, end)), m_ways{{Distance(start, elbow) + m_tick, QPointF()}} {}

bool ArmChoice::has(std::size_t k) {
    if (k > 0) weighAll();
    return k < m_ways.size();
}

void ArmChoice::weighAll() {
    if (m_weighed) return;
    m_weighed = true;
    m_ways.reserve(1 + std::size(kArms) + 2 * kFans * std::size(kFanLengths));
    for (const double reach : kArms) {
        const QPointF bend = m_center + Along(m_middle, m_radius + kSliceArmGap + m_radius * reach);
        // Only a bend short of the elbow: the arm never turns back.
        if ((bend.x() - m_elbow.x()) * (m_end.x() - m_elbow.x()) < 0) add(bend);
    }
    const QPointF way = m_elbow - m_start;
    const double straight = qRadiansToDegrees(std::atan2(way.x(), -way.y()));
    // Each way a fan may turn, one pixel long, or none where it turns too far off the middle.
    std::array<std::array<std::optional<QPointF>, 2>, kFans + 1> turns;
    for (int fan = 1; fan <= kFans; ++fan)
        for (const int side : {-1, 1}) {
            const double angle = straight + side * fan * kFanStep;
            if (std::abs(std::remainder(angle - m_middle, 360.0)) <= kFanLimit)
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
    m_made.assign(m_ways.size(), -1);
    m_arms.reserve(m_ways.size() - 1);
}

void ArmChoice::add(const QPointF& via) {
    m_ways.push_back({Distance(m_start, via) + Distance(via, m_elbow) + m_tick, via});
}

int ArmChoice::direction(std::size_t k) {
    if (k > 0) weighAll();
    const QPointF out = (k == 0 ? m_elbow : m_ways[k].via) - m_start;
    return qRound(qRadiansToDegrees(std::atan2(out.x(), -out.y())));
}

const Arm& ArmChoice::at(std::size_t k) {
    if (k == 0) {
        if (!m_straight) m_straight.emplace(std::initializer_list<QPointF>{m_start, m_elbow, m_end});
        return *m_straight;
    }
    weighAll();
    int& made = m_made[k];
    if (made < 0) {
        made = int(m_arms.size());
        m_arms.emplace_back(std::initializer_list<QPointF>{m_start, m_ways[k].via, m_elbow, m_end});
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

// A mark laid out: its slice, its box, its arm, and the bounds of both.
struct Placed {
    int slice;
    QRectF box;
    const Arm* arm;
    QRectF bounds;
};

// A mark to lay out: its slice, its box, whether the box stands inside the plot area and off the
// pie, and the arms it may have from its place in its column.
struct Candidate {
    int slice;
    QRectF box;
    bool boxFits;
    ArmChoice* arms;
};

// A mark laid out as a later layout finds it: its slice, its box and its arm's corners.
struct LaidOut {
    int slice;
    QRectF box;
    std::array<QPointF, 4> corners;

    bool operator==(const LaidOut& other) const = default;
};

// How a run was laid out, and what that rested on besides its own marks: the bounds of every arm it
// asked of the marks laid out before it, with its marks' boxes (a mark laid out further away keeps
// clear of them all), the marks laid out before it within those bounds, the starts that refused
// one of its arms, and the bound of tries left when it began and how many it used. A later layout
// of the same marks where all of that holds as it did (a start gone refuses nothing, and the bound
// is met at the same try) lays the run out the same, and counts its tries again.
struct RunOutcome {
    std::vector<std::pair<int, QRectF>> marks; // the run's slices and boxes
    std::optional<QRectF> asked;
    std::vector<LaidOut> near; // by slice
    std::vector<int> refusingStarts;
    int triesBefore = 0;
    int triesUsed = 0;
    std::vector<std::pair<std::size_t, std::size_t>> placed; // the marks given an arm, and their arms
    int left = 0;
    bool whole = true; // whether every mark of the run was laid out
};

// The marks of the labels of a pie of `radius`: a column of marks on each side of the pie, each mark
// joined to its slice by the first free arm it may have. room() tells how many marks the two
// columns hold, whatever the pie's size: no pie shows more. The layout is tried again and again as
// marks go over to the other side or are left out; `triesLeft`, shared by the pie's sizes, bounds
// the arms tried for runs of marks whose arms leave the rim at one place.
class SizedLayout {
public:
    SizedLayout(const std::vector<PieLabel>& labels, const QRectF& plot, const QPointF& center, double radius,
                int& triesLeft);
    std::size_t room() const { return m_room; }
    std::vector<PieMark> marks();

private:
    class RunSearch;

    std::pair<int, int> layOut(bool rightHandsOver, bool leftHandsOver);
    void clearLayout();
    std::vector<std::vector<Candidate>> columnRuns(bool onRight);
    ArmChoice* armsFrom(const ColumnMark& mark, const QPointF& elbow, const QPointF& end);
    int layOutRun(std::vector<Candidate>& run, bool leavingOutDecides);
    const RunOutcome* knownOutcome(const std::vector<Candidate>& run) const;
    std::vector<LaidOut> laidOutNear(const QRectF& asked, std::size_t count) const;
    bool crossesPie(const Arm& arm) const;
    int passedStart(int slice, const Arm& arm) const;
    bool keepsClear(const Candidate& mark, const Arm& arm, std::size_t from, std::size_t to,
                    std::size_t& refusedBy, std::optional<QRectF>* asked = nullptr) const;
    void place(const Candidate& mark, const Arm& arm);
    std::vector<PieMark> shown() const;

    QRectF m_plot;
    QPointF m_center;
    double m_radius;
    double m_reach; // from the pie's centre to the columns' elbows
    int& m_triesLeft;
    // A column of marks on each side of the pie, the marks of the slices whose middles lie on that
    // side, each level with the end of its arm where it can be.
    std::vector<ColumnMark> m_right;
    std::vector<ColumnMark> m_left;
    std::size_t m_room = 0;
    std::vector<QPointF> m_startOf; // where each slice's arm leaves the rim
    // Of each slice, the arms its mark may have from the places it stood at last, the latest last:
    // a mark often stands where it stood in the layout before.
    std::vector<std::vector<std::unique_ptr<ArmChoice>>> m_armsOf;
    // The marks laid out in the layout under way.
    std::vector<Placed> m_shown;
    std::vector<char> m_inColumn; // by slice, whether a column holds its mark
    // How the runs were laid out, by the slice of their first mark.
    std::vector<std::vector<RunOutcome>> m_outcomes;
};

SizedLayout::SizedLayout(const std::vector<PieLabel>& labels, const QRectF& plot, const QPointF& center,
                         double radius, int& triesLeft)
    : m_plot(plot), m_center(center), m_radius(radius), m_reach(radius + kSliceArmGap + radius * kArms[0]),
      m_triesLeft(triesLeft), m_startOf(labels.size()), m_armsOf(labels.size()), m_inColumn(labels.size(), 0),
      m_outcomes(labels.size()) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const PieLabel& label = labels[i];
        if (!label.shown) continue;
        const double wanted = m_center.y() + Along(label.middle, m_reach).y() - label.size.height() / 2;
        m_startOf[i] = m_center + Along(label.middle, m_radius + kSliceArmGap);
        (Along(label.middle, 1).x() >= 0 ? m_right : m_left)
            .push_back({int(i), label.size, label.middle, label.value, wanted});
    }
    BalanceColumns(m_right, m_left, m_plot.height());
    m_room = m_right.size() + m_left.size();
}

bool SizedLayout::crossesPie(const Arm& arm) const {
    for (int k = 0; k < arm.segments(); ++k)
        if (DistanceToSegment(m_center, arm.segment(k)) < m_radius) return true;
    return false;
}

// The slice whose start, where its arm leaves the rim, an arm of the mark of `slice` passes by, or
// -1: an arm takes no other slice's way out, also of marks laid out after it.
int SizedLayout::passedStart(int slice, const Arm& arm) const {
    const FarParts& far = arm.far();
    if (far.count == 0) return -1;
    for (const std::vector<ColumnMark>* column : {&m_right, &m_left})
        for (const ColumnMark& mark : *column)
            if (mark.slice != slice && PassesBy(arm, m_startOf[std::size_t(mark.slice)])) return mark.slice;
    return -1;
}

// Whether an arm and the box about its mark (`apart`, its bounds with the arm's `reach`) keep clear
// of a mark laid out: the box apart from the other's, neither arm crossing the other's mark, the
// arms apart. Most marks laid out lie far away, which their bounds tell at once.
bool KeepsClearOf(const Arm& arm, const QRectF& apart, const QRectF& reach, const Placed& p) {
    if (!BoundsNear(reach, p.bounds, kArmsApart)) return true;
    if (Overlap(p.box, apart)) return false;
    // Arms whose bounds lie further apart than kArmsApart cannot meet; those of neighbouring
    // slices that do mostly cross, which is asked first.
    const bool armsNear = BoundsNear(arm.bounds(), p.arm->bounds(), kArmsApart);
    if (armsNear && ArmsCross(arm, *p.arm)) return false;
    if (ArmCrosses(arm, p.box) || ArmCrosses(*p.arm, apart)) return false;
    return !armsNear || !ArmsRunClose(arm, *p.arm);
}

// Whether a mark with `arm` keeps clear of the marks laid out from `from` to `to`; what it asked of
// them widens `asked`. The mark laid out that refused the mark's last arm mostly refuses the next
// one too: it is asked first, and `refusedBy` keeps the one that refuses.
bool SizedLayout::keepsClear(const Candidate& mark, const Arm& arm, std::size_t from, std::size_t to,
                             std::size_t& refusedBy, std::optional<QRectF>* asked) const {
    const QRectF apart = mark.box.adjusted(-kMarkApart, -kMarkApart, kMarkApart, kMarkApart);
    const QRectF reach = Spanning(arm.bounds(), apart);
    if (asked) *asked = *asked ? Spanning(**asked, reach) : reach;
    const std::size_t last = refusedBy;
    if (last >= from && last < to && !KeepsClearOf(arm, apart, reach, m_shown[last])) return false;
    const auto refuses = [&](std::size_t n) {
        if (n == last || KeepsClearOf(arm, apart, reach, m_shown[n])) return false;
        refusedBy = n;
        return true;
    };
    for (std::size_t n = from; n < to; ++n)
        if (refuses(n)) return false;
    return true;
}

void SizedLayout::place(const Candidate& mark, const Arm& arm) {
    m_shown.push_back({mark.slice, mark.box, &arm, Spanning(arm.bounds(), mark.box)});
}

// Lays out a run of marks whose arms leave the rim at one place, each with the shortest free arm
// that leaves every later mark of the run a free arm too: the shortest arm of one can take the only
// way out the next has. Where no such choice is found within a bound of tries, each mark takes the
// shortest free arm left to it.
class SizedLayout::RunSearch {
public:
    RunSearch(SizedLayout& layout, std::vector<Candidate>& run)
        : m_layout(layout), m_run(run), m_before(layout.m_shown.size()), m_refusedBy(run.size()) {}
    // Lays the run out; how, and what that rested on. Once the bound of tries is spent, a run whose
    // first mark left out decides the layout (`leavingOutDecides`) stops there, its outcome not whole.
    RunOutcome layOut(bool leavingOutDecides);

private:
    bool isFree(std::size_t i, std::size_t k);
    bool isFreeOfBefore(std::size_t i, std::size_t k);
    void place(std::size_t i, std::size_t k);
    void unplace();
    bool placeFrom(std::size_t i);
    int placeEach(bool leavingOutDecides);

    SizedLayout& m_layout;
    std::vector<Candidate>& m_run;
    std::size_t m_before; // the marks laid out before the run, which stay while it tries its arms
    int m_tries = kTriesPerRun;
    RunOutcome m_outcome;
    // Of each mark, the marks laid out that refused its last arm: one of the run's, one before it.
    struct Refused {
        std::size_t inRun = std::numeric_limits<std::size_t>::max();
        std::size_t before = std::numeric_limits<std::size_t>::max();
    };
    std::vector<Refused> m_refusedBy;
};

RunOutcome SizedLayout::RunSearch::layOut(bool leavingOutDecides) {
    for (const Candidate& mark : m_run)
        m_outcome.marks.emplace_back(mark.slice, mark.box);
    m_outcome.triesBefore = m_layout.m_triesLeft;
    m_outcome.left = m_run.size() > 1 && placeFrom(0) ? 0 : placeEach(leavingOutDecides);
    m_outcome.triesUsed = m_outcome.triesBefore - m_layout.m_triesLeft;
    if (m_outcome.asked) m_outcome.near = m_layout.laidOutNear(*m_outcome.asked, m_before);
    return std::move(m_outcome);
}

// Whether the arm k of the run's mark i is free: its box inside the plot area and off the pie, the
// arm clear of the run's marks laid out, of the pie, of the marks laid out before the run and of
// the other marks' starts. The run's marks laid out stand right beside the mark and refuse most
// of its arms that are refused: they are asked first.
bool SizedLayout::RunSearch::isFree(std::size_t i, std::size_t k) {
    const Candidate& mark = m_run[i];
    if (!mark.boxFits) return false;
    if (!m_layout.keepsClear(mark, mark.arms->at(k), m_before, m_layout.m_shown.size(), m_refusedBy[i].inRun))
        return false;
    return isFreeOfBefore(i, k);
}

bool SizedLayout::RunSearch::isFreeOfBefore(std::size_t i, std::size_t k) {
    const Candidate& mark = m_run[i];
    const Arm& arm = mark.arms->at(k);
    // The pie first, the marks laid out next, the other marks' starts last: those cost the most.
    if (m_layout.crossesPie(arm) ||
        !m_layout.keepsClear(mark, arm, 0, m_before, m_refusedBy[i].before, &m_outcome.asked))
        return false;
    const int refusing = m_layout.passedStart(mark.slice, arm);
    if (refusing < 0) return true;
    std::vector<int>& starts = m_outcome.refusingStarts;
    if (std::find(starts.begin(), starts.end(), refusing) == starts.end()) starts.push_back(refusing);
    return false;
}

void SizedLayout::RunSearch::place(std::size_t i, std::size_t k) {
    m_layout.place(m_run[i], m_run[i].arms->at(k));
    m_outcome.placed.emplace_back(i, k);
}

void SizedLayout::RunSearch::unplace() {
    m_layout.m_shown.pop_back();
    m_outcome.placed.pop_back();
}

// Lays out the run's marks from i on so that each has a free arm; whether that was found.
bool SizedLayout::RunSearch::placeFrom(std::size_t i) {
    if (i == m_run.size()) return true;
    // The ways out tried in vain: another arm that leaves the rim the same way, only longer, leaves
    // the later marks no more room.
    std::vector<int> failed;
    ArmChoice& arms = *m_run[i].arms;
    for (std::size_t k = 0; arms.has(k); ++k) {
        if (!failed.empty() && std::find(failed.begin(), failed.end(), arms.direction(k)) != failed.end())
            continue;
        if (--m_tries < 0 || --m_layout.m_triesLeft < 0) return false;
        if (!isFree(i, k)) continue;
        place(i, k);
        if (placeFrom(i + 1)) return true;
        unplace();
        failed.push_back(arms.direction(k));
    }
    return false;
}

// Lays out each of the run's marks with the shortest free arm left to it; how many find none.
int SizedLayout::RunSearch::placeEach(bool leavingOutDecides) {
    int left = 0;
    for (std::size_t i = 0; i < m_run.size(); ++i) {
        ArmChoice& arms = *m_run[i].arms;
        std::size_t k = 0;
        while (arms.has(k) && !isFree(i, k))
            ++k;
        if (arms.has(k)) {
            place(i, k);
            continue;
        }
        ++left;
        if (leavingOutDecides && m_layout.m_triesLeft <= 0) {
            m_outcome.whole = false;
            break;
        }
    }
    return left;
}

// Clears the marks laid out and notes the slices whose marks the columns hold.
void SizedLayout::clearLayout() {
    m_shown.clear();
    std::fill(m_inColumn.begin(), m_inColumn.end(), 0);
    for (const std::vector<ColumnMark>* column : {&m_right, &m_left})
        for (const ColumnMark& mark : *column)
            m_inColumn[std::size_t(mark.slice)] = 1;
}

// Stacks a side's column and gives its marks in the column's order with the arms they may have, in
// runs of marks whose arms leave the rim at one place.
std::vector<std::vector<Candidate>> SizedLayout::columnRuns(bool onRight) {
    std::vector<ColumnMark>& column = onRight ? m_right : m_left;
    const int side = onRight ? 1 : -1;
    for (ColumnMark& mark : column)
        SetReachableTops(mark, m_startOf[std::size_t(mark.slice)], m_center, m_radius,
                         m_center.x() + side * m_reach, m_plot.top(), m_plot.bottom());
    StackColumn(column, onRight, m_plot.top(), m_plot.bottom());
    std::vector<std::vector<Candidate>> runs;
    for (const ColumnMark& mark : column) {
        const QPointF elbow(m_center.x() + side * m_reach, mark.top + mark.size.height() / 2);
        const QPointF end = elbow + QPointF(side * kArmTick, 0);
        const QRectF box(QPointF(onRight ? end.x() : end.x() - mark.size.width(), mark.top), mark.size);
        ArmChoice* arms = armsFrom(mark, elbow, end);
        if (runs.empty() || Distance(runs.back().back().arms->start(), arms->start()) >= kArmStart)
            runs.emplace_back();
        runs.back().push_back(
            {mark.slice, box, m_plot.contains(box) && !Reaches(box, m_center, m_radius + kMarkApart), arms});
    }
    return runs;
}

ArmChoice* SizedLayout::armsFrom(const ColumnMark& mark, const QPointF& elbow, const QPointF& end) {
    constexpr std::size_t kPlacesKept = 4;
    std::vector<std::unique_ptr<ArmChoice>>& places = m_armsOf[std::size_t(mark.slice)];
    const auto known =
        std::find_if(places.begin(), places.end(),
                     [&](const std::unique_ptr<ArmChoice>& arms) { return arms->endsAt(elbow, end); });
    if (known != places.end()) return known->get();
    if (places.size() == kPlacesKept) places.erase(places.begin());
    places.push_back(std::make_unique<ArmChoice>(mark.middle, m_startOf[std::size_t(mark.slice)], m_center,
                                                 m_radius, elbow, end));
    return places.back().get();
}

// Lays both columns out, each mark with the first free arm it may have; how many marks of each side
// are left without one.
//
// A side that leaves a mark out hands one over if `rightHandsOver` or `leftHandsOver` says so, and
// then the marks are laid out again: once the bound of tries is spent, the runs after the mark that
// decides it change nothing, and are not laid out.
std::pair<int, int> SizedLayout::layOut(bool rightHandsOver, bool leftHandsOver) {
    clearLayout();
    std::pair<int, int> leftOut;
    for (const bool onRight : {true, false})
        for (std::vector<Candidate>& run : columnRuns(onRight)) {
            const bool leavingOutDecides = onRight ? rightHandsOver : leftHandsOver;
            (onRight ? leftOut.first : leftOut.second) += layOutRun(run, leavingOutDecides);
            const bool handsOver =
                (leftOut.first > 0 && rightHandsOver) || (!onRight && leftOut.second > 0 && leftHandsOver);
            if (handsOver && m_triesLeft <= 0) return leftOut;
        }
    return leftOut;
}

// Of the first `count` marks laid out, those whose bounds come near `asked`, by slice.
std::vector<LaidOut> SizedLayout::laidOutNear(const QRectF& asked, std::size_t count) const {
    std::vector<LaidOut> near;
    for (std::size_t n = 0; n < count; ++n)
        if (BoundsNear(asked, m_shown[n].bounds, kArmsApart))
            near.push_back({m_shown[n].slice, m_shown[n].box, m_shown[n].arm->corners()});
    std::sort(near.begin(), near.end(), [](const LaidOut& a, const LaidOut& b) { return a.slice < b.slice; });
    return near;
}

// An earlier layout of the same run whose ground holds as the marks now stand, if any.
const RunOutcome* SizedLayout::knownOutcome(const std::vector<Candidate>& run) const {
    const auto sameMarks = [&](const RunOutcome& outcome) {
        return std::equal(run.begin(), run.end(), outcome.marks.begin(), outcome.marks.end(),
                          [](const Candidate& mark, const std::pair<int, QRectF>& was) {
                              return mark.slice == was.first && mark.box == was.second;
                          });
    };
    // Whether the bound of tries is met at the same try, or at none.
    const auto boundMetAlike = [&](const RunOutcome& outcome) {
        return std::clamp(outcome.triesBefore, 0, outcome.triesUsed) ==
               std::clamp(m_triesLeft, 0, outcome.triesUsed);
    };
    for (const RunOutcome& outcome : m_outcomes[std::size_t(run.front().slice)]) {
        if (!sameMarks(outcome) || !boundMetAlike(outcome)) continue;
        const std::vector<int>& starts = outcome.refusingStarts;
        if (!std::all_of(starts.begin(), starts.end(),
                         [&](int slice) { return m_inColumn[std::size_t(slice)]; }))
            continue;
        if (outcome.asked && laidOutNear(*outcome.asked, m_shown.size()) != outcome.near) continue;
        return &outcome;
    }
    return nullptr;
}

// Lays out a run as an earlier layout did where its ground holds, else tries its arms; how many of
// its marks are left without an arm.
int SizedLayout::layOutRun(std::vector<Candidate>& run, bool leavingOutDecides) {
    if (const RunOutcome* known = knownOutcome(run)) {
        m_triesLeft -= known->triesUsed;
        for (const auto& [i, k] : known->placed)
            place(run[i], run[i].arms->at(k));
        return known->left;
    }
    RunOutcome outcome = RunSearch(*this, run).layOut(leavingOutDecides);
    const int left = outcome.left;
    if (outcome.whole) m_outcomes[std::size_t(run.front().slice)].push_back(std::move(outcome));
    return left;
}

std::vector<PieMark> SizedLayout::shown() const {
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
std::vector<PieMark> SizedLayout::marks() {
    bool tookOver[2] = {false, false}; // whether the left side took marks over, whether the right did
    for (;;) {
        // Marks go over one way only: a side that has taken marks over hands none back.
        const bool rightHandsOver =
            !tookOver[1] && MarkGoingOver(m_right, m_left, m_plot.height()) != m_right.end();
        const bool leftHandsOver =
            !tookOver[0] && MarkGoingOver(m_left, m_right, m_plot.height()) != m_left.end();
        const auto [rightOut, leftOut] = layOut(rightHandsOver, leftHandsOver);
        if (rightOut + leftOut == 0) return shown();
        if (rightOut > 0 && rightHandsOver) {
            HandOver(m_right, m_left, m_plot.height());
            tookOver[0] = true;
            continue;
        }
        if (leftOut > 0 && leftHandsOver) {
            HandOver(m_left, m_right, m_plot.height());
            tookOver[1] = true;
            continue;
        }
        LeaveOutSmallest(m_right, rightOut);
        LeaveOutSmallest(m_left, leftOut);
    }
}

} // namespace

PieMarksLayout LayOutPieMarks(const std::vector<PieLabel>& labels, const QRectF& plot,
                              const QPointF& center) {
    QSizeF largest;
    for (const PieLabel& label : labels)
        largest = largest.expandedTo(label.size);
    // A pie whose marks find no free place beside it is made smaller, within limits, to give them
    // room: the largest pie that shows the most marks is kept. A smaller pie gives the columns no
    // more room: once they show all they hold, it is not tried. The sizes share one bound of tries.
    constexpr double kShrinks[] = {1, 0.9, 0.8, 0.7, 0.6};
    const double fitted = PieSizeForLabels(plot, largest);
    PieMarksLayout chosen{{}, fitted};
    int triesLeft = kTriesPerLayout;
    for (const double shrink : kShrinks) {
        const double pieSize = std::max(fitted * shrink, kSmallestPie);
        SizedLayout layout(labels, plot, center, std::min(plot.width(), plot.height()) / 2 * pieSize,
                           triesLeft);
        std::vector<PieMark> marks = layout.marks();
        if (shrink == kShrinks[0] || marks.size() > chosen.marks.size()) chosen = {std::move(marks), pieSize};
        if (chosen.marks.size() == layout.room() || pieSize <= kSmallestPie) break;
    }
    std::sort(chosen.marks.begin(), chosen.marks.end(),
              [](const PieMark& a, const PieMark& b) { return a.slice < b.slice; });
    return chosen;
}
