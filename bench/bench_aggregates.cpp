// The tax-potential tabs over a region's plots, offscreen, in browse mode: the municipalities, the
// settlements and the tax rates (every use kind of one category under the region, at each plot's
// municipality's rates), each opened with its rows painted and its footer filled, and, in the same
// run, the plain sums of the plots per settlement read by SQLite alone.
//   bench_aggregates <work folder> [plots = 1000000]   (60 municipalities, 3 000 settlements)

#include "bench/BenchReport.h"
#include "bench/LandProgram.h"
#include "bench/ProcessSetUp.h"
#include "bench/RegionGenerator.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/grid/VantDBGrid.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/formMOs.h"
#include "land/formPosels.h"
#include "land/formRates.h"
#include "land/frameCategory.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCategory = 3; // settlement lands: a quarter of the generated plots

// The footer's total of the current tax potential.
QString levyTotal(TVantDBGrid* grid) {
    for (int col = 0; col < grid->GetColCount(); ++col)
        if (grid->Column(col).Field.FieldName == QLatin1String("Sbor")) return grid->Footer.Cell(col, 0)->Text;
    return QString();
}

// Opens the tab in browse mode on the region (and the category) and gives the seconds until its
// rows are painted and its footer filled; -1 when the tab shows fewer rows than expected or no
// total.
double OpenTab(TTaxTab* tab, QWidget* sheet, const QString& region, int category, int rows) {
    WndMain->PageControl->setCurrentWidget(sheet);
    tab->frmCategory->FillList();
    tab->ApplyProjectData(region, category);
    tab->tbEdit->setChecked(false);
    const double seconds = bench::Seconds([&] {
        tab->LoadTable();
        tab->FormShow();
        bench::Paint(tab->Grid);
    });
    const int listed = tab->DataSet()->recordCount();
    if (listed < rows || tab->IsEditMode() || levyTotal(tab->Grid).isEmpty()) {
        std::fprintf(stderr, "%s lists %d rows, total \"%s\"\n", qPrintable(tab->objectName()), listed,
                     qPrintable(levyTotal(tab->Grid)));
        return -1;
    }
    return seconds;
}

// The plots summed per settlement by a plain GROUP BY, every row read.
double BaselineSeconds(const QString& path) {
    db::Connection connection(path);
    return bench::Seconds([&] {
        db::Statement st(connection,
                         QStringLiteral("SELECT PoselsID, SUM(Cost), SUM(NewCost), MIN(SCCost), MAX(SCCost),"
                                        " SUM(Area), COUNT(*) FROM Parcels GROUP BY PoselsID"));
        int groups = 0;
        while (st.step())
            groups += st.columnInt64(6) > 0;
        if (groups == 0) std::fprintf(stderr, "no groups\n");
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 1000000, "plots");
    if (!args) return 2;
    bench::RegionParameters region;
    region.plots = args->size;
    region.municipalities = 60;
    region.settlementsPerMunicipality = 50;
    try {
        const QString path = args->folder.filePath(QStringLiteral("region.mds"));
        bench::GenerateLandDatabase(path, region);
        if (!bench::StartLandProgram(path, args->folder, [] {
                new TfrmMOs(WndMain);
                new TfrmPosels(WndMain);
                new TfrmRates(WndMain);
            }))
            return 1;
        const QString regionCode = region.region + QStringLiteral("00000000000");
        const double mos = OpenTab(frmMOs, WndMain->tsMOs, regionCode, -1, region.municipalities);
        const double posels = OpenTab(frmPosels, WndMain->tsPosels, regionCode, -1,
                                      region.municipalities * region.settlementsPerMunicipality);
        const double rates = OpenTab(frmRates, WndMain->tsRates, regionCode, kCategory, 1);
        if (mos < 0 || posels < 0 || rates < 0) return 1;
        const double baseline = BaselineSeconds(path);
        bench::Report("mos_s", mos);
        bench::Report("posels_s", posels);
        bench::Report("rates_s", rates);
        bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
        bench::Report("baseline_s", baseline);
        bench::Report("aggregates_ratio", std::max({mos, posels, rates}) / baseline);
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
