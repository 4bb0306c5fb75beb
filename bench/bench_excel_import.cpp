// The Excel import at a region's size: a workbook of N plot rows of 20 columns loaded by the plots
// import into a region's project database (its settlements there, no plot yet), and, in the same
// run, the baseline of the same sheet's cells read by the workbook reader alone. The workbook is
// written by a child process (this program with --write-workbook), so that the writer's memory
// stays out of the figures.
//   bench_excel_import <work folder> [rows = 100000]

#include "bench/BenchReport.h"
#include "bench/ProcessSetUp.h"
#include "bench/RegionGenerator.h"
#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/excel/SheetReader.h"
#include "common/exchange/ThreadLoadExcel.h"
#include "land/ExcelParcels.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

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

// The workbook's 20 columns, paired with the plot fields a user would choose.
RelationArray PlotsMapping() {
    static const char* const kFields[] = {
        "CadastralNo2", "ParcelsName", "RazrIsp", "RazrIspDoc", "Right",   "SegmentNo",  "CategoryID",
        "Elaboration",  "Other",       "KLADR",   "Area",       "PSCCost", "PNewSCCost", "PCost",
        "PNewCost",     "Payer",       "Note",    "DateSaveXML", "DocNoXML", "DocDateXML"};
    RelationArray relations;
    for (int c = 0; c < int(std::size(kFields)); ++c)
        relations.push_back({c + 1, QString::fromLatin1(kFields[c])});
    return relations;
}

// Loads the workbook into the project by the import's worker, as the import dialog runs it; gives
// the protocol.
QStringList Import(const QString& workbook, const QString& project) {
    static const RelationArray relations = PlotsMapping();
    TLoadExcelData::Kinds()[1] = &LoadParcelsSheet;
    std::unique_ptr<TLoadExcelData> worker(NewWorker<TLoadExcelData>());
    worker->SetDatabasePath(project);
    worker->FileName = workbook;
    worker->ImportKind = 1;
    worker->Relations = &relations;
    QStringList protocol;
    QObject::connect(worker.get(), &TLoadExcelData::ProtocolLinesAdded,
                     [&protocol](const QStringList& lines) { protocol << lines; });
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    QCoreApplication::sendPostedEvents();
    FreeParcelKeys();
    return protocol;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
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

    try {
        const QString project = args->folder.filePath(QStringLiteral("region.mds"));
        bench::RegionParameters region;
        region.plots = 0; // the workbook's settlements, no plot yet
        bench::GenerateLandDatabase(project, region);
        QStringList protocol;
        const double import = bench::Seconds([&] { protocol = Import(workbook, project); });
        const qint64 loaded =
            db::Connection(project).scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toLongLong();
        if (loaded != args->size) {
            std::fprintf(stderr, "%lld plots loaded of %lld; the protocol ends:\n%s\n", loaded, args->size,
                         qPrintable(protocol.mid(std::max(0, int(protocol.size()) - 3)).join(u'\n')));
            return 1;
        }
        qint64 cells = 0;
        const double baseline = bench::Seconds([&] { cells = ReadAllCells(workbook); });
        bench::Report("import_s", import);
        bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
        bench::Report("baseline_s", baseline);
        bench::Report("baseline_cells_per_s", double(cells) / baseline, 0);
        bench::Report("import_ratio", import / baseline);
    } catch (const excel::ReadError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
