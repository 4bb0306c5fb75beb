#pragma once

// Random shares of a pie, for the pie marks' benchmark and tests: drawn with integers alone, so
// that a seed gives the same pie on every standard library.

#include <random>
#include <vector>

namespace bench {

// The counts of slices of the seeded pies the pie marks' benchmark lays out and their test pins: of
// each count, pies spread evenly and pies with tiny runs, of the seeds 1, 2 and so on.
constexpr int kSeededPieSlices[] = {12, 60, 200};

// The shares of a pie of `count` slices: each between 1 and 30, or, with tiny runs, every so often
// a run of two to six shares under a tenth between them.
inline std::vector<double> RandomShares(int count, bool tinyRuns, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<double> shares;
    while (int(shares.size()) < count) {
        if (tinyRuns && random() % 4 == 0) {
            for (int k = 2 + int(random() % 5); k > 0 && int(shares.size()) < count; --k)
                shares.push_back(double(1 + random() % 9) / 100);
            continue;
        }
        shares.push_back(double(100 + random() % 2901) / 100);
    }
    return shares;
}

} // namespace bench
