// The valuation-list import of the building program at a region's size: a generated list of N
// objects of the five kinds loaded by the real worker into a fresh project (its settlements taken
// from the region's classifier codes), against the baseline of the same run's machine (SQLite
// alone inserting the same objects with the indexes of Buildings), against the list read alone
// by the import's own reader (every object parsed, nothing written), and against its floor: SQLite
// alone writing the objects the import stored (ListImportFloor.h). The import and its floor run in
// turn a few times, the best of each compared (ListImportBench.h).
//   bench_building_import <work folder> [objects = 1000000]

#include "bench/BenchReport.h"
#include "bench/BuildingsBaseline.h"
#include "bench/ListImportBench.h"
#include "bench/ListImportFloor.h"
#include "bench/ProcessSetUp.h"
#include "building/ThreadLoadXML.h"
#include "common/exchange/ExistingNumbers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

int Run(const QDir& folder, qint64 objects) {
    const QString list = folder.filePath(QStringLiteral("objects.xml"));
    const QString start = folder.filePath(QStringLiteral("start.oks"));
    const QString ours = folder.filePath(QStringLiteral("import.oks"));
    const QString floor = folder.filePath(QStringLiteral("floor.oks"));
    bool made = false;
    bench::Report("generate_s", bench::Seconds([&] {
                      made = bench::MakeBuildingProject(start) &&
                             bench::WriteBuildingsValuationList(list, objects);
                  }));
    if (!made) {
        std::fprintf(stderr, "cannot write the project or the list\n");
        return 1;
    }
    bench::Report("file_mb", double(QFileInfo(list).size()) / (1024.0 * 1024.0));
    std::optional<bench::StoredRows> stored; // the same rows in every round
    bench::ReportListImport(
        list, objects, "objects",
        [&] {
            bench::CopyDatabase(start, ours);
            bench::CopyDatabase(start, floor);
            ExistingBuildings.reset(); // as a run of the import dialog starts
        },
        [&](int* lines) {
            const std::unique_ptr<TLoadXML> worker(NewWorker<TLoadXML>());
            worker->RegionTree = bench::BuildingRegionTree();
            FileObjectCount = 0;
            FileLoadedCount = 0;
            bench::RunListWorker(*worker, ours, list, QStringLiteral("07"), lines);
            return qint64(FileLoadedCount);
        },
        [&] {
            return bench::BuildingsBaselineSeconds(folder.filePath(QStringLiteral("baseline.oks")), objects);
        },
        [&] {
            if (!stored)
                stored =
                    bench::StoredRows::Read(ours, QStringLiteral("Buildings"), QStringLiteral("CadastralNo"));
            return bench::Floor(floor, *stored);
        });
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 1000000, "objects");
    if (!args) return 2;
    try {
        return Run(args->folder, args->size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
