// The dataset layer over a region's plots: open, move to the last record, locate, and sort by a
// text and a number column, as the plots tab does them; the two sorts also by SQLite alone, and
// the ratio of the two (sort_ratio).
//   bench_dataset <work folder> [plots = 1000000]

#include "bench/BenchReport.h"
#include "bench/ProcessSetUp.h"
#include "bench/RegionGenerator.h"
#include "bench/SqliteSort.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

// The plots tab's shape: plots with their settlement, municipality and use kind.
const char* kPlotsQuery =
    "SELECT p.ID, p.CadastralNo, p.CadastralNo2, p.CadastralBlock, p.Name AS ParcelsName, p.Address, "
    "p.Area, p.SCCost AS PSCCost, p.NewSCCost AS PNewSCCost, p.Cost AS PCost, p.NewCost AS PNewCost, "
    "p.Payer, "
    "p.Note, p.PoselsID, s.KLADR, s.MOsID, m.Name AS MOsName, v.\"No\" AS SegmentNo, v.CategoryID "
    "FROM Parcels p LEFT JOIN Posels s ON s.ID = p.PoselsID LEFT JOIN MOs m ON m.ID = s.MOsID "
    "LEFT JOIN VRIs v ON v.ID = p.VRIsID";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 1000000, "plots");
    if (!args) return 2;
    bench::RegionParameters params;
    params.plots = args->size;
    try {
        const QString path = args->folder.filePath(QStringLiteral("region.mds"));
        bench::Report("generate_s", bench::Seconds([&] { bench::GenerateLandDatabase(path, params); }));

        db::Connection conn(path);
        db::TDataSet plots;
        plots.setConnection(&conn);
        plots.setCommandText(QString::fromUtf8(kPlotsQuery));
        plots.setKeyField(QStringLiteral("ID"));
        plots.setBaseTable(QStringLiteral("Parcels"));

        bench::Report("open_s", bench::Seconds([&] {
                          plots.open();
                          plots.fieldByName(QStringLiteral("CadastralNo"))->displayText();
                      }));
        bench::Report("last_record_s", bench::Seconds([&] {
                          plots.last();
                          plots.fieldByName(QStringLiteral("CadastralNo"))->displayText();
                      }));
        // A plot two thirds of the way down, by its number (the index finds it, the key list
        // gives its record number).
        const QString wanted = bench::PlotCadastralNo(params, params.plots * 2 / 3);
        bool found = false;
        bench::Report("locate_s",
                      bench::Seconds([&] { found = plots.locate(QStringLiteral("CadastralNo"), {wanted}); }));
        if (!found || plots.fieldByName(QStringLiteral("CadastralNo"))->asString() != wanted) {
            std::fprintf(stderr, "locate did not find %s\n", qPrintable(wanted));
            return 1;
        }
        const double sortText = bench::Seconds([&] {
            plots.setSort(QStringLiteral("Address"), db::TDataSet::SortOrder::Ascending);
            plots.fieldByName(QStringLiteral("Address"))->displayText();
        });
        bench::Report("sort_text_s", sortText);
        const double sortNumber = bench::Seconds([&] {
            plots.setSort(QStringLiteral("PSCCost"), db::TDataSet::SortOrder::Descending);
            plots.fieldByName(QStringLiteral("PSCCost"))->displayText();
        });
        bench::Report("sort_number_s", sortNumber);
        // The same two orders from SQLite alone, over the same query.
        const double sqliteText = bench::SqliteSortSeconds(conn, QString::fromUtf8(kPlotsQuery),
                                                           QStringLiteral("Address COLLATE RU_NOCASE"));
        bench::Report("sqlite_sort_text_s", sqliteText);
        const double sqliteNumber =
            bench::SqliteSortSeconds(conn, QString::fromUtf8(kPlotsQuery), QStringLiteral("PSCCost DESC"));
        bench::Report("sqlite_sort_number_s", sqliteNumber);
        bench::Report("sort_ratio", (sortText + sortNumber) / (sqliteText + sqliteNumber));
        std::printf("records: %d\n", plots.recordCount());
        bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
