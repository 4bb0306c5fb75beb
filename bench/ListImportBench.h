#pragma once

// What the benchmarks of the two programs' valuation-list imports share: the program's worker
// run as the import dialog starts it, without the dialog, and the figures of that run beside the
// list read alone and the baseline of the same machine.

#include "bench/BenchReport.h"
#include "bench/ListImportFloor.h"
#include "bench/ListReading.h"

#include <QApplication>
#include <QFile>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace bench {

// Runs a list worker (the program's TLoadXML, made by NewWorker) on database and list until its
// thread ends; lines counts the protocol lines it reports.
template <class ListWorker>
void RunListWorker(ListWorker& worker, const QString& database, const QString& list, const QString& region,
                   int* lines) {
    worker.SetDatabasePath(database);
    worker.FileName = list;
    worker.RegionCode = region;
    QObject::connect(&worker, &ListWorker::ProtocolLinesAdded,
                     [lines](const QStringList& added) { *lines += int(added.size()); });
    QObject::connect(&worker, &QThread::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    worker.start();
    QCoreApplication::exec();
}

// Rounds of the import and of its floor, one after the other: this machine's speed drifts by a
// third from one minute to the next, so a figure of one run of each may compare a fast moment with
// a slow one. The best run of each is reported and compared.
inline constexpr int kImportRounds = 3;

// Makes `to` a copy of the database at `from`, without the write-ahead files of an earlier copy.
inline void CopyDatabase(const QString& from, const QString& to) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(to + suffix);
    if (!QFile::copy(from, to)) throw std::runtime_error("cannot copy " + from.toStdString());
}

// The import of a list of `objects` objects, measured and reported: import_s, <noun>_per_s,
// import_cpu_s, protocol_lines and peak_rss_mb of the import (which gives the objects it loaded and
// counts its protocol lines); parse_s and import_parse_ratio against the list read alone;
// baseline_s, baseline_cpu_s and baseline_ratio against the baseline (which gives its seconds);
// floor_s, floor_cpu_s and floor_ratio against SQLite alone writing the rows the import stored
// (ListImportFloor, given the import's database once it is done). The import and the floor run
// kImportRounds times in turn, each on a fresh copy of the database they start from (`fresh`
// makes both copies); their figures are those of the best run, and floor_ratio_median the median
// of the rounds' own ratios. Each timed step starts with the writes of the steps before on disk.
// Gives the import's seconds.
inline double ReportListImport(const QString& list, qint64 objects, const char* noun,
                               const std::function<void()>& fresh,
                               const std::function<qint64(int* lines)>& import,
                               const std::function<double()>& baselineSeconds,
                               const std::function<FloorTime()>& floor) {
    struct Round {
        double seconds = 0;
        double cpu = 0;
        FloorTime floor;
    };
    std::vector<Round> rounds;
    double peak = 0; // of the first import, before the floor holds its rows
    qint64 loaded = 0;
    int lines = 0;
    for (int i = 0; i < kImportRounds; ++i) {
        fresh();
        lines = 0;
        Round round;
        SettleDisk();
        const double cpu = CpuSeconds();
        round.seconds = Seconds([&] { loaded = import(&lines); });
        round.cpu = CpuSeconds() - cpu;
        if (i == 0) peak = PeakRssMb();
        if (loaded != objects) std::fprintf(stderr, "loaded %lld of %lld %s\n", loaded, objects, noun);
        SettleDisk();
        round.floor = floor();
        rounds.push_back(round);
    }
    const Round& best = *std::min_element(
        rounds.begin(), rounds.end(), [](const Round& a, const Round& b) { return a.seconds < b.seconds; });
    const FloorTime& bestFloor =
        std::min_element(rounds.begin(), rounds.end(), [](const Round& a, const Round& b) {
            return a.floor.seconds < b.floor.seconds;
        })->floor;
    std::vector<double> ratios;
    for (const Round& round : rounds)
        ratios.push_back(round.seconds / round.floor.seconds);
    std::sort(ratios.begin(), ratios.end());

    Report("rounds", double(rounds.size()), 0);
    Report("import_s", best.seconds);
    Report(QStringLiteral("%1_per_s").arg(QLatin1String(noun)).toLatin1().constData(),
           double(loaded) / best.seconds, 0);
    Report("import_cpu_s", best.cpu);
    Report("protocol_lines", lines, 0);
    Report("peak_rss_mb", peak, 1);

    qint64 parsed = 0;
    const double parseSeconds = Seconds([&] { parsed = ReadListAlone(list); });
    if (parsed != objects) std::fprintf(stderr, "parsed %lld of %lld %s\n", parsed, objects, noun);
    Report("parse_s", parseSeconds);
    Report("import_parse_ratio", best.seconds / parseSeconds);

    SettleDisk();
    const double cpu = CpuSeconds();
    const double baseline = baselineSeconds();
    const double baselineCpu = CpuSeconds() - cpu;
    Report("baseline_s", baseline);
    Report("baseline_cpu_s", baselineCpu);
    Report("baseline_ratio", best.seconds / baseline);

    Report("floor_s", bestFloor.seconds);
    Report("floor_cpu_s", bestFloor.cpuSeconds);
    Report("floor_ratio", best.seconds / bestFloor.seconds);
    Report("floor_ratio_median", ratios[ratios.size() / 2]);
    return best.seconds;
}

} // namespace bench
