#pragma once

// Figures of a benchmark: wall-clock timing and the process's own memory high-water mark,
// printed as "key: value" lines.

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

#if defined(_WIN32)
#include <psapi.h>
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace bench {

inline double PeakRssMb() {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS pmc{};
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return double(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
#endif
}

inline void Report(const char* key, double value, int decimals = 3) {
    std::printf("%s: %.*f\n", key, decimals, value);
    std::fflush(stdout);
}

// Seconds that fn takes.
template <typename Fn> double Seconds(Fn&& fn) {
    QElapsedTimer timer;
    timer.start();
    fn();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace bench
