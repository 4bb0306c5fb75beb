#pragma once

// The plain way to mark a pie, as the benchmark of the pie marks' baseline: each slice's label on
// an arm straight out of its slice, as the chart draws it, the largest slices first; a label that
// would cover a label placed before, or be crossed by its arm, is carried further out on a longer
// arm, or left out. It gives no mark an arm of its own, nor a column beside the pie.

#include <QRectF>

#include <vector>

class QChart;
class QPieSeries;

namespace bench {

// Lays the labels of `pie` in `chart` out the plain way and shows them through the chart's own
// labels; the boxes of those shown.
std::vector<QRectF> LayOutStraightPieMarks(QChart* chart, QPieSeries* pie);

} // namespace bench
