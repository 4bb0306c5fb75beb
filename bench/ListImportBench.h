#pragma once

// What the benchmarks of the two programs' valuation-list imports share: the program's worker
// run as the import dialog starts it, without the dialog, and the figures of that run beside the
// list read alone and the baseline of the same machine.

#include "bench/BenchReport.h"
#include "bench/ListImportFloor.h"
#include "bench/ListReading.h"

#include <QApplication>
#include <QObject>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>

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

// One import of a list of `objects` objects, measured and reported: import_s, <noun>_per_s,
// import_cpu_s, protocol_lines and peak_rss_mb of the import (which gives the objects it loaded and
// counts its protocol lines); parse_s and import_parse_ratio against the list read alone;
// baseline_s, baseline_cpu_s and baseline_ratio against the baseline (which gives its seconds);
// floor_s, floor_cpu_s and floor_ratio against SQLite alone writing the rows the import stored
// (ListImportFloor, given the import's database once it is done). Gives the import's seconds.
inline double ReportListImport(const QString& list, qint64 objects, const char* noun,
                               const std::function<qint64(int* lines)>& import,
                               const std::function<double()>& baselineSeconds,
                               const std::function<FloorTime()>& floor) {
    qint64 loaded = 0;
    int lines = 0;
    double cpu = CpuSeconds();
    const double importSeconds = Seconds([&] { loaded = import(&lines); });
    const double importCpu = CpuSeconds() - cpu;
    const double peak = PeakRssMb();
    if (loaded != objects) std::fprintf(stderr, "loaded %lld of %lld %s\n", loaded, objects, noun);
    Report("import_s", importSeconds);
    Report(QStringLiteral("%1_per_s").arg(QLatin1String(noun)).toLatin1().constData(), double(loaded) / importSeconds,
           0);
    Report("import_cpu_s", importCpu);
    Report("protocol_lines", lines, 0);
    Report("peak_rss_mb", peak, 1);

    qint64 parsed = 0;
    const double parseSeconds = Seconds([&] { parsed = ReadListAlone(list); });
    if (parsed != objects) std::fprintf(stderr, "parsed %lld of %lld %s\n", parsed, objects, noun);
    Report("parse_s", parseSeconds);
    Report("import_parse_ratio", importSeconds / parseSeconds);

    cpu = CpuSeconds();
    const double baseline = baselineSeconds();
    const double baselineCpu = CpuSeconds() - cpu;
    Report("baseline_s", baseline);
    Report("baseline_cpu_s", baselineCpu);
    Report("baseline_ratio", importSeconds / baseline);

    const FloorTime floorTime = floor();
    Report("floor_s", floorTime.seconds);
    Report("floor_cpu_s", floorTime.cpuSeconds);
    Report("floor_ratio", importSeconds / floorTime.seconds);
    return importSeconds;
}

} // namespace bench
