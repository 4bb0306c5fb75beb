// The data grid over a region's plots: the first paint after the dataset is open, a jump to the
// last record and back, a header-click sort (and the same sort by SQLite alone, sort_ratio), and
// how much memory the grid adds.
//   bench_grid <work folder> [plots = 1000000]

#include "bench/BenchReport.h"
#include "bench/ProcessSetUp.h"
#include "bench/RegionGenerator.h"
#include "bench/SqliteSort.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/grid/VantDBGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <cstdio>

namespace {

// Both the dataset and the SQLite-only sort use this text, so the two sort times cover the same
// rows and columns. The LEFT JOIN keeps plots that have no settlement.
const char* kPlotsQuery = "SELECT p.ID, p.CadastralNo, p.CadastralNo2, p.Address, p.Area, p.Cost, p.Note, "
                          "s.KLADR FROM Parcels p LEFT JOIN Posels s ON s.ID = p.PoselsID";

// Grid column 0 shows the row number, so the name at index i lands in grid column i + 1: Address,
// at index 1, is column 2.
const char* kColumns[] = {"CadastralNo2", "Address", "Area", "Cost", "KLADR", "Note"};

// Resident memory now (the high-water mark would still hold the generator's peak).
double CurrentRssMb() {
    // The second number in statm is the count of resident pages, taken here as 4096 bytes each:
    // 25600 pages give 100 MB. Where the file cannot be opened or split, the peak figure stands
    // in.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return bench::PeakRssMb();
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : bench::PeakRssMb();
}

// Pending events are handled first, so that layout and data changes have reached the view.
// repaint() then draws at once, inside the caller's timing, whereas update() would only schedule
// the drawing.
void Paint(TVantDBGrid& grid) {
    QApplication::processEvents();
    grid.View()->viewport()->repaint();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 1000000, "plots");
    if (!args) return 2;
    bench::RegionParameters params;
    params.plots = args->size;
    try {
        const QString path = args->folder.filePath(QStringLiteral("region.mds"));
        bench::GenerateLandDatabase(path, params);

        db::Connection conn(path);
        db::TDataSet plots;
        plots.setConnection(&conn);
        plots.setCommandText(QString::fromUtf8(kPlotsQuery));
        plots.setKeyField(QStringLiteral("ID"));
        plots.open();
        // Taken after the dataset is open and before the grid exists, so the growth reported at
        // the end leaves out what opening cost.
        const double rssBefore = CurrentRssMb();

        TVantDBGrid grid;
        grid.resize(1200, 800);
        // The time covers setting up the columns, attaching the dataset and showing the window as
        // well as the drawing itself.
        bench::Report("first_paint_s", bench::Seconds([&] {
                          grid.SetColCount(int(std::size(kColumns)) + 1);
                          grid.SetFixedRows(2);
                          grid.Column(0).Field.SetKind(VantKind::RowNumber);
                          for (int c = 1; c <= int(std::size(kColumns)); ++c)
                              grid.Column(c).Field.SetField(
                                  plots.fieldByName(QString::fromLatin1(kColumns[c - 1])));
                          grid.SetDataSource(&plots);
                          grid.SetFooterRowCount(1);
                          grid.show();
                          Paint(grid);
                      }));
        // One figure for two moves and two paints, to the end and back.
        bench::Report("jump_last_s", bench::Seconds([&] {
                          plots.last();
                          Paint(grid);
                          plots.first();
                          Paint(grid);
                      }));
        const double sortClick = bench::Seconds([&] {
            // Column 2 is Address only while the order in kColumns stands; the check below stops
            // the run if another field, or none, became the sort field.
            grid.FixedCellClick(2, grid.Header.TitleRow); // by address
            Paint(grid);
        });
        bench::Report("sort_click_s", sortClick);
        if (grid.SortFieldName != QLatin1String("Address")) {
            std::fprintf(stderr, "the header click did not sort\n");
            return 1;
        }
        // Runs on the dataset's own connection, since SQLite knows a collation such as RU_NOCASE
        // only on connections where it was registered.
        const double sqliteSort = bench::SqliteSortSeconds(conn, QString::fromUtf8(kPlotsQuery),
                                                           QStringLiteral("Address COLLATE RU_NOCASE"));
        bench::Report("sqlite_sort_s", sqliteSort);
        bench::Report("sort_ratio", sortClick / sqliteSort);
        // Walk through the table page by page for a while: the cache must stay bounded.
        for (int i = 0; i < 200; ++i) {
            // With 1000000 plots each step is 5000 records, so 200 steps add up to the whole
            // table. Below 200 plots the integer division gives 0 and the cursor stays put.
            plots.moveBy(params.plots / 200);
            Paint(grid);
        }
        // Includes whatever the sort and the walk left in memory, not just the grid's own objects.
        bench::Report("rss_growth_mb", CurrentRssMb() - rssBefore, 1);
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
