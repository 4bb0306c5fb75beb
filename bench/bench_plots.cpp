// The land plots tab over a region's plots, offscreen: the first rows of view mode after the tab
// is opened, a header click on a tax column, one edited cell posted with its row re-read, the
// address filter of a district, and, in the same run, the same query's keys read by SQLite alone.
//   bench_plots <work folder> [plots = 1000000]

#include "bench/BenchReport.h"
#include "bench/LandProgram.h"
#include "bench/ProcessSetUp.h"
#include "bench/RegionGenerator.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "land/DataMode.h"
#include "land/ParcelsQuery.h"
#include "land/WndMain.h"
#include "land/formParcels.h"
#include "land/frameCategory.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>

namespace {

void Paint() {
    bench::Paint(frmParcels->Grid);
}

// The tab's view query of the whole region, its keys stepped through by SQLite alone.
double BaselineSeconds(const QString& path) {
    ParcelsQueryOptions options;
    options.viewMode = true;
    const SqlText query = BuildParcelsQuery(options);
    return bench::KeysSeconds(path, query.sql, query.params);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 1000000, "plots");
    if (!args) return 2;
    bench::RegionParameters region;
    region.plots = args->size;
    try {
        const QString path = args->folder.filePath(QStringLiteral("region.mds"));
        bench::GenerateLandDatabase(path, region);
        if (!bench::StartLandProgram(path, args->folder, [] { new TfrmParcels(WndMain); })) return 1;
        frmParcels->frmCategory->FillList();
        frmParcels->frmCategory->AddItem(QStringLiteral("Все категории"), -1);
        frmParcels->ApplyProjectData(region.region + QStringLiteral("00000000000"), -1);
        frmParcels->tbEdit->setChecked(false); // view mode: every tax column computed
        WndMain->PageControl->setCurrentWidget(WndMain->tsParcels);
        QApplication::processEvents();

        const double firstRows = bench::Seconds([&] {
            frmParcels->LoadTable();
            frmParcels->FormShow();
            Paint();
        });
        bench::Report("first_rows_s", firstRows);
        const double baseline = BaselineSeconds(path);
        db::TDataSet& plots = *dm->adsParcels;
        TVantDBGrid& grid = *frmParcels->Grid;
        bench::Report("sort_tax_s", bench::Seconds([&] {
                          grid.FixedCellClick(31, grid.Header.TitleRow); // PSbor
                          Paint();
                      }));
        if (grid.SortFieldName != QLatin1String("PSbor")) {
            std::fprintf(stderr, "the header click did not sort\n");
            return 1;
        }
        plots.setRecNo(plots.recordCount() / 2);
        bench::Report("post_s", bench::Seconds([&] {
                          plots.edit();
                          plots.fieldByName(QStringLiteral("Note"))->setValue(QStringLiteral("проверено"));
                          plots.post();
                          Paint();
                      }));
        const QString district = bench::SettlementCode(region, 0, 0).left(5) + QStringLiteral("00000000");
        bench::Report("filter_s", bench::Seconds([&] {
                          frmParcels->frmKLADR->SetKLADR(district);
                          frmParcels->AddressChanged(district);
                          Paint();
                      }));
        if (plots.recordCount() == 0 || plots.recordCount() >= region.plots) {
            std::fprintf(stderr, "the district filter did not narrow the plots\n");
            return 1;
        }
        bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
        bench::Report("baseline_s", baseline);
        bench::Report("first_rows_ratio", firstRows / baseline);
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
