// The region's address tree built from a classifier of N entries, as after every database
// opening.
//   bench_kladr_tree <work folder> [entries = 20000]

#include "bench/BenchReport.h"
#include "common/kladr/KladrSynthetic.h"
#include "common/kladr/formTreeKLADR.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto args = bench::ParseArguments(argc, argv, 20000, "entries");
    if (!args) return 2;
    const int entries = int(args->size);
    const QString path = args->folder.filePath(QStringLiteral("KLADR.mdb"));
    const QString region = QStringLiteral("7600000000000");
    if (!WriteSyntheticClassifier(path, region, entries)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    int nodes = 0;
    bench::Report("tree_s", bench::Seconds([&] { nodes = BuildRegionTreeFromFile(path, region); }));
    if (nodes < 0) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    bench::Report("nodes", nodes, 0);
    bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
    return 0;
}
