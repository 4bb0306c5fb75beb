// The Excel import at a region's size: a workbook of N plot rows of 20 columns, and the baseline
// of the same sheet's cells read by the workbook reader alone. The workbook is written by a child
// process (this program with --write-workbook), so that the writer's memory stays out of the
// figures.
//   bench_excel_import <work folder> [rows = 100000]

#include "bench/BenchReport.h"
#include "bench/RegionGenerator.h"
#include "common/excel/SheetReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kWriteWorkbook[] = "--write-workbook";

// Every cell of the sheet read, its text touched; returns the number of cells.
qint64 ReadAllCells(const QString& path) {
    const auto reader = excel::SheetReader::Open(path);
    excel::SheetRow row;
    qint64 cells = 0;
    qint64 characters = 0;
    while (reader->NextRow(row)) {
        for (const excel::SheetCell& cell : row.cells)
            characters += cell.text.size();
        cells += qint64(row.cells.size());
    }
    return characters > 0 ? cells : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], kWriteWorkbook) == 0) {
        bench::RegionParameters params;
        params.plots = QString::fromLocal8Bit(argv[3]).toLongLong();
        return bench::WritePlotsWorkbook(QString::fromLocal8Bit(argv[2]), params) ? 0 : 1;
    }
    const auto args = bench::ParseArguments(argc, argv, 100000, "rows");
    if (!args) return 2;
    const QString workbook = args->folder.filePath(QStringLiteral("plots.xlsx"));
    if (QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QString::fromLatin1(kWriteWorkbook), workbook, QString::number(args->size)}) != 0) {
        std::fprintf(stderr, "cannot write the workbook\n");
        return 1;
    }
    bench::Report("rows", double(args->size), 0);
    bench::Report("file_mb", double(QFileInfo(workbook).size()) / (1024.0 * 1024.0), 1);

    qint64 cells = 0;
    try {
        const double baseline = bench::Seconds([&] { cells = ReadAllCells(workbook); });
        bench::Report("baseline_s", baseline);
        bench::Report("baseline_cells_per_s", double(cells) / baseline, 0);
    } catch (const excel::ReadError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
    return 0;
}
