// The building program's tax-potential tabs over a region's objects, offscreen, in browse mode:
// the tax rates (every group of the first municipality, summed over the region), the
// municipalities and the settlements, each opened with its rows painted and its footer filled,
// and, in the same run, the settlements' sums as one plain statement read by SQLite alone.
//   bench_building_aggregates <work folder> [objects = 1000000]   (60 municipalities, 3 000 settlements)
#include "bench/BenchReport.h"
#include "bench/BuildingProgram.h"
#include "bench/BuildingRegion.h"
#include "bench/ProcessSetUp.h"
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formMOs.h"
#include "building/formPosels.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/grid/VantDBGrid.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

namespace {

// The footer's total of the current tax potential.
QString levyTotal(TVantDBGrid* grid) {
    for (int col = 0; col < grid->GetColCount(); ++col)
        if (grid->Column(col).Field.FieldName == QLatin1String("Sbor"))
            return grid->Footer.Cell(col, 0)->Text;
    return QString();
}

// Opens the tab in browse mode on the region and gives the seconds until its rows are painted and
// its footer filled; -1 when it shows fewer rows than expected or no total.
double OpenTab(TTaxTab* tab, const db::TDataSet& rows, QWidget* sheet, const QString& region, int expected) {
    WndMain->PageControl->setCurrentWidget(sheet);
    tab->ApplyProjectData(region, -1);
    tab->tbEdit->setChecked(false);
    const double seconds = bench::Seconds([&] {
        tab->LoadTable();
        tab->FormShow();
        bench::Paint(tab->Grid);
    });
    if (rows.recordCount() < expected || tab->IsEditMode() || levyTotal(tab->Grid).isEmpty()) {
        std::fprintf(stderr, "%s lists %d rows, total \"%s\"\n", qPrintable(tab->objectName()),
                     rows.recordCount(), qPrintable(levyTotal(tab->Grid)));
        return -1;
    }
    return seconds;
}

// The settlements' sums over the whole region by a plain GROUP BY (the levies as the tabs compute
// them, at the project's decimals), every row read.
double BaselineSeconds(const QString& path) {
    db::Connection connection(path);
    return bench::Seconds([&] {
        db::Statement st(
            connection,
            QStringLiteral(
                "SELECT KLADR, SUM(CASE WHEN Payer <> 0 AND Cost - Deduction * SCCost > 0"
                " THEN ROUND(ROUND(Cost - Deduction * SCCost, 4) * Rate / 100.0, 0) ELSE 0 END),"
                " SUM(CASE WHEN Payer <> 0 AND NewCost - Deduction * NewSCCost > 0"
                " THEN ROUND(ROUND(NewCost - Deduction * NewSCCost, 4) * NewRate / 100.0, 0) ELSE 0 END),"
                " MIN(CASE WHEN SCCost > 0 THEN SCCost ELSE 1E30 END), MAX(SCCost), SUM(Area * ROUND(SCCost, 4)),"
                " MIN(CASE WHEN NewSCCost > 0 THEN NewSCCost ELSE 1E30 END), MAX(NewSCCost),"
                " SUM(Area * ROUND(NewSCCost, 4)), SUM(Area), COUNT(ID) FROM Buildings WHERE VRIsNo > 0 GROUP BY KLADR"));
        int groups = 0;
        while (st.step())
            ++groups;
        if (groups == 0) std::fprintf(stderr, "no groups\n");
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 1000000, "objects");
    if (!args) return 2;
    bench::RegionParameters region;
    region.plots = args->size; // objects
    region.municipalities = 60;
    region.settlementsPerMunicipality = 50;
    try {
        const QString path = args->folder.filePath(QStringLiteral("region.oks"));
        bench::GenerateBuildingObjectsDatabase(path, region);
        {
            // The objects' own rates, as spreading leaves them, so that every levy is summed.
            db::Connection connection(path);
            connection.execute(QStringLiteral("UPDATE Buildings SET Rate = 0.5, NewRate = 1"));
        }
        if (!bench::StartBuildingProgram(path, args->folder, [] {
                new TfrmMOs(WndMain);
                new TfrmPosels(WndMain);
                new TfrmRates(WndMain);
            }))
            return 1;
        const QString regionCode = region.region + QStringLiteral("00000000000");
        const double rates = OpenTab(frmRates, *dm->adsRates, WndMain->tsRates, regionCode, 13);
        const double mos = OpenTab(frmMOs, *dm->adsMOs, WndMain->tsMOs, regionCode, region.municipalities);
        const double posels = OpenTab(frmPosels, *dm->adsPosels, WndMain->tsPosels, regionCode,
                                      region.municipalities * region.settlementsPerMunicipality);
        if (mos < 0 || rates < 0 || posels < 0) return 1;
        const double baseline = BaselineSeconds(path);
        bench::Report("rates_s", rates);
        bench::Report("mos_s", mos);
        bench::Report("posels_s", posels);
        bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
        bench::Report("baseline_s", baseline);
        bench::Report("aggregates_ratio", std::max({mos, rates, posels}) / baseline);
        delete WndMain;
        WndMain = nullptr;
        delete dm;
        dm = nullptr;
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
