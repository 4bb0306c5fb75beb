#pragma once

#include <QIcon>

class QStyle;

// One of the style's standard icons (a QStyle::StandardPixmap) as a tool button shows it: a
// disabled button's icon is drawn grey, lighter and fainter than its normal look, so that it reads
// as unavailable at a glance. The style's own disabled look keeps an icon of grey lines, as many of
// the standard ones are, nearly as it was.
QIcon ToolButtonIcon(const QStyle* style, int icon);
