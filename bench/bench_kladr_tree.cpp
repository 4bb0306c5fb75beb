// The region's address tree built from a classifier of N entries, as after every database
// opening.
//   bench_kladr_tree <work folder> [entries = 20000]

#include "bench/BenchReport.h"
#include "bench/KladrSynthetic.h"
#include "bench/ProcessSetUp.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formTreeKLADR.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace {

// Opens the classifier file, reads the region's entries and fills a tree window, as a database
// opening does. Returns the number of nodes, -1 when the file cannot be read.
int BuildRegionTreeFromFile(const QString& kladrPath, const QString& regionCode) {
    Tdmk classifier;
    if (classifier.OpenFile(kladrPath) != Tdmk::OpenResult::Opened) return -1;
    TfrmTreeKLADR window;
    window.BuildTree(true, regionCode, &classifier);
    return window.NodeCount();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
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
