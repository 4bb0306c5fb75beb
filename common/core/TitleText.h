#pragma once

#include <QString>

// A column title written on several lines (a field's label breaks at "||", a grid title at line
// ends) as it reads on one line, where a title is shown flat: every break becomes a blank, and a
// word divided by a hyphen and a blank after a letter (at a break or where a title wraps by
// itself) is joined again; a dash between blanks stays.
QString OneLineTitle(const QString& title);
