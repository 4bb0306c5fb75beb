#pragma once

// The layout of a pie's value marks, plain geometry in and marks out: no widget and no chart here,
// so that it is told and tested apart from the chart that draws it (PieMarks in ChartLook.h reads
// the slices from the series and draws what this lays out).
//
// The marks stand in a column on each side of the pie, in their slices' order from top to bottom,
// each level with the end of an arm straight out of its slice where the others leave it room, and
// each joined to its slice by an arm of its own: the shortest free one, straight to the mark, bent
// out along the slice's middle or fanned off it. Slices side by side whose arms leave the rim at
// one place choose their arms together, so that each keeps a way out, within a bound of tries. A
// mark stays whole inside the plot area, off the pie and apart from every other mark; its arm
// crosses no other arm or mark and keeps apart from the other arms, and from where they leave the
// rim, past its own start. When a side cannot hold its marks, marks go over to the other side while
// that has room; only then are a side's smallest shares left out, and the pie is made a little
// smaller where that shows more marks.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <vector>

// A slice as its mark's layout sees it: whether it has a label to show, its middle in degrees
// clockwise from twelve o'clock, its share, and its label's size.
struct PieLabel {
    bool shown = false;
    double middle = 0;
    double value = 0;
    QSizeF size;
};

// A mark laid out: its slice's position in the pie, its box, and its arm from the slice's rim to
// the mark's side.
struct PieMark {
    int slice = 0;
    QRectF box;
    QPolygonF arm;
};

// The marks laid out, in their slices' order, and the size of the pie they were laid out about: a
// share of the plot area's shorter side, as a pie series takes its size.
struct PieMarksLayout {
    std::vector<PieMark> marks;
    double pieSize = 0;
};

// The marks of the labels of a pie centred at `center` in `plot`, and the pie's size.
PieMarksLayout LayOutPieMarks(const std::vector<PieLabel>& labels, const QRectF& plot, const QPointF& center);
