#pragma once

#include <QBrush>
#include <QString>

class QAbstractBarSeries;
class QChartView;

// What the programs' charts share: their background, the value marks of their bars and the hint
// of the bar under the mouse.

// A background shaded from white at the top to a light blue at the bottom.
QBrush ChartBackground();
// Value marks just above the bars, with the value's digits as they are.
void SetUpBarMarks(QAbstractBarSeries* series);
// The hint of the point under the mouse: shown at the mouse while no mouse button and no modifier
// key is held; hidden when the mouse has left the point (hovered false).
void ShowChartHint(QChartView* view, bool hovered, const QString& text);
