#pragma once

#include <QStringList>

#include <vector>

class TDatabaseModule;

// A number of the project's settings row (the decimals LenCost, LenSbor, ...): initial while no
// database is connected, the row is not open or the column is empty.
int ProjectDecimals(const TDatabaseModule* module, const char* column, int initial);

// Which of the project's decimals a field is shown with.
enum class ValueDecimals { SCCost, Cost, Rate, Sbor };
// Fields of one dataset of the module (missing ones are passed over) shown with one kind of
// decimals.
struct DisplayFormatTarget {
    ValueDecimals decimals;
    const char* dataSet;
    QStringList fields;
};

// Gives the fields the display formats of the project's decimals (GetValueFormats with "#" for
// zero), and the rates an edit format that takes no more decimals than they show. Nothing
// happens while no database is connected or its settings row is not open.
void ApplyValueFormats(const TDatabaseModule& module, const std::vector<DisplayFormatTarget>& targets);
