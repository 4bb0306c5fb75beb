#pragma once

#include <QString>

#include <vector>

namespace db {
class Connection;
}

// The charts of the land users' soils: ten kinds, each a grouping of the soil varieties of one
// land user (or of every land user under an address) and the value drawn for each group.
struct SoilChartKind {
    const char* line;        // the kind's line in the window's list
    bool pie;                // a pie of groups; otherwise bars by soil code
    const char* leftAxis;    // bar kinds: the titles of the axes
    const char* bottomAxis;
};

inline constexpr int kSoilChartKindCount = 10;
const SoilChartKind& SoilChartKindAt(int kind);

// One point: its label, its value rounded to a whole number (halves to the even neighbour) and,
// for the kind that draws two series, the rounded area of the same group.
struct SoilChartPoint {
    QString label;
    double value = 0;
    double area = 0;
};

// The points of a kind (0 to 9) in the order of their groups: of land user zorId, or, when it is
// -1, of the land users under the KLADR code. SQL errors pass to the caller.
std::vector<SoilChartPoint> SoilChartPoints(db::Connection& connection, int kind, int zorId, const QString& kladr);
