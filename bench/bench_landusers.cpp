// The land users and land users' soils tabs over a region's land users, offscreen: each tab
// opened on the whole region with its first rows painted, then narrowed to one district, and, in
// the same run, the soils tab's keys read by SQLite alone.
//   bench_landusers <work folder> [land users = 100000]   (three soils each)

#include "bench/BenchReport.h"
#include "bench/LandProgram.h"
#include "bench/ProcessSetUp.h"
#include "bench/RegionGenerator.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/formZorPochvy.h"
#include "land/formZors.h"

#include <QApplication>
#include <QTabWidget>
#include <cstdio>

namespace {

// Fills a generated land database with soils, land users and their soil rows, then drives two tabs
// of the started program and times each step. AddLandUsers commits its rows through a connection
// of its own before StartLandProgram is given the file. After a whole-region load the tab's record
// count is compared with the number of rows written, and a mismatch ends the run with 1. The soils
// tab's own query, copied while it still covers the region, is what the baseline steps through.
constexpr int kRegionSoils = 300;
// Also the factor in the row count expected of the soils tab: 100000 land users give 300000 rows.
constexpr int kSoilsPerLandUser = 3;

// Land user i lies in district i % municipalities + 1; its soils are three of the region's.
void AddLandUsers(const QString& path, const bench::RegionParameters& region, qint64 landUsers) {
    db::Connection c(path);
    // One transaction spans all three inserts; outside one, SQLite would commit each row on its
    // own.
    db::Transaction transaction(c);
    db::Statement soil(c, QStringLiteral("INSERT INTO RegPochvy (ID, Code, Description, PochvaID, LitologyID, "
                                         "PriznakPrigodnID, PercentGl) VALUES (?, ?, ?, ?, 1, ?, ?)"));
    // IDs run from 1 to kRegionSoils without gaps, the range the land users' rows pick from below.
    // The remainders cycle through the other columns: soil 50 gets PochvaID 3, PriznakPrigodnID 3
    // and PercentGl 0.
    for (int i = 1; i <= kRegionSoils; ++i) {
        soil.reset();
        soil.bindAll({i, QStringLiteral("П%1").arg(i), QStringLiteral("почва %1").arg(i), i % 24 + 1, i % 3 + 1, i % 50});
        soil.step();
    }
    db::Statement user(c, QStringLiteral("INSERT INTO Zors (ID, Name, KLADR) VALUES (?, ?, ?)"));
    db::Statement rows(c, QStringLiteral("INSERT INTO ZorPochvy (ZorID, RegPochvaID, AgroZoneNo, Area, CalcPrigodn, "
                                         "SCCost, ZOR) VALUES (?, ?, ?, ?, ?, ?, 1)"));
    for (qint64 i = 1; i <= landUsers; ++i) {
        // The first five characters of a settlement's code, padded with eight zeros, make the
        // district's code. The index passed is counted from 0.
        const QString district = bench::SettlementCode(region, int(i % region.municipalities), 0).left(5) +
                                 QStringLiteral("00000000");
        user.reset();
        user.bindAll({i, QStringLiteral("Землепользование %1").arg(i), district});
        user.step();
        for (int s = 0; s < kSoilsPerLandUser; ++s) {
            rows.reset();
            // The step of 13 keeps one land user's soils distinct: land user 1 gets soils 8, 21
            // and 34. Areas run from 1.5 to 11.4 and costs from 1000 to 1499, so land user 250 has
            // 6.5 and 1250.
            rows.bindAll({i, int((i * 7 + s * 13) % kRegionSoils + 1), s + 1, 1.5 + double(i % 100) / 10, s + 1,
                          1000.0 + double(i % 500)});
            rows.step();
        }
    }
    transaction.commit();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 100000, "land users");
    if (!args) return 2;
    bench::RegionParameters region;
    // Fixed and small, since the argument sets the number of land users and not of plots.
    region.plots = 1000;
    try {
        const QString path = args->folder.filePath(QStringLiteral("region.mds"));
        bench::GenerateLandDatabase(path, region);
        AddLandUsers(path, region, args->size);
        // The pointers are not kept here: both windows are reached below through frmZors and
        // frmZorPochvy.
        if (!bench::StartLandProgram(path, args->folder, [] {
                new TfrmZors(WndMain);
                new TfrmZorPochvy(WndMain);
            }))
            return 1;
        const QString regionCode = region.region + QStringLiteral("00000000000");

        // The tab is switched before the clock starts, so the switch is not part of zors_s.
        WndMain->PageControl->setCurrentWidget(WndMain->tsZors);
        bench::Report("zors_s", bench::Seconds([&] {
                          frmZors->LoadTable();
                          frmZors->frmKLADR->SetKLADR(regionCode);
                          frmZors->AddressChanged();
                          bench::Paint(frmZors->Grid);
                      }));
        // A short list would make the time above look better than it is, so the run stops.
        if (dm->adsZors->recordCount() != args->size) {
            std::fprintf(stderr, "the land users tab lists %d land users\n", dm->adsZors->recordCount());
            return 1;
        }

        WndMain->PageControl->setCurrentWidget(WndMain->tsZorPochvy);
        // Kept in a variable because the ratio at the end needs it as well.
        const double soils = bench::Seconds([&] {
            frmZorPochvy->LoadTable();
            frmZorPochvy->frmKLADR->SetKLADR(regionCode);
            frmZorPochvy->FormShow();
            bench::Paint(frmZorPochvy->Grid);
        });
        bench::Report("zorpochvy_s", soils);
        if (dm->adsZorPochvy->recordCount() != args->size * kSoilsPerLandUser) {
            std::fprintf(stderr, "the soils tab lists %d rows\n", dm->adsZorPochvy->recordCount());
            return 1;
        }
        // Taken before the district is set, so that the baseline runs the region-wide query that
        // was timed as zorpochvy_s.
        const QString sql = dm->adsZorPochvy->commandText();
        const QVariantList params = dm->adsZorPochvy->params();
        // Index 0 is the district of the land users whose number divides evenly by the number of
        // municipalities.
        const QString district = bench::SettlementCode(region, 0, 0).left(5) + QStringLiteral("00000000");
        bench::Report("zorpochvy_district_s", bench::Seconds([&] {
                          frmZorPochvy->frmKLADR->SetKLADR(district);
                          frmZorPochvy->AddressChanged();
                          bench::Paint(frmZorPochvy->Grid);
                      }));
        const double baseline = bench::KeysSeconds(path, sql, params);
        bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
        bench::Report("baseline_s", baseline);
        // Both times cover the same query: 0.6 s in the tab against 0.2 s for the keys gives 3.
        bench::Report("zorpochvy_ratio", soils / baseline);
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
