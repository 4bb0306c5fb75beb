#pragma once

#include <QStringView>

// The calculation codes of the plots' kinds of use ("01:031"), each with the number of its
// segment (1 to 14) and its name, grouped by segment; the first code of a segment ("01:000")
// names the segment itself.
struct CalculationCode {
    const char* code;
    int segment;
    const char* name;
};

// The row of a code (exact text), null when the table does not hold it.
const CalculationCode* FindCalculationCode(QStringView code);
