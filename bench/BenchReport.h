#pragma once

// Figures of a benchmark: wall-clock timing and the process's own memory high-water mark,
// printed as "key: value" lines.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <optional>

#if defined(_WIN32)
#include <psapi.h>
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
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

// The value with a decimal point whatever the locale: the readers of these lines expect one.
inline void Report(const char* key, double value, int decimals = 3) {
    std::printf("%s: %s\n", key, QByteArray::number(value, 'f', decimals).constData());
    std::fflush(stdout);
}

// Processor seconds (user and system, all threads) the process has used so far: a figure that
// holds when other work shares the machine.
inline double CpuSeconds() {
#if defined(_WIN32)
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#endif
}

// Writes to disk what earlier steps left in the system's cache, so that a timed step that writes
// a lot does not share the disk with their writing back (which the system starts some seconds
// later, in whichever step is running then).
inline void SettleDisk() {
#if !defined(_WIN32)
    ::sync();
#endif
}

// Seconds that fn takes.
template <typename Fn> double Seconds(Fn&& fn) {
    QElapsedTimer timer;
    timer.start();
    fn();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The arguments every benchmark takes: its work folder and a positive size N (the default when
// absent). Prints the usage and gives nothing when they are wrong.
struct Arguments {
    QDir folder;
    qint64 size = 0;
};

inline std::optional<Arguments> ParseArguments(int argc, char** argv, qint64 defaultSize,
                                               const char* sizeName) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <work folder> [%s]\n", argv[0], sizeName);
        return std::nullopt;
    }
    Arguments args{QDir(QString::fromLocal8Bit(argv[1])),
                   argc > 2 ? QString::fromLocal8Bit(argv[2]).toLongLong() : defaultSize};
    if (args.size <= 0) {
        std::fprintf(stderr, "the number of %s must be positive\n", sizeName);
        return std::nullopt;
    }
    return args;
}

} // namespace bench
