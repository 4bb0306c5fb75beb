// Spreading the rate texts of every municipality onto its objects, as the rates tab's command
// runs it (its worker, each settlement and group kept or undone as a whole), and, in the same run,
// the same UPDATE statements (one per settlement and group) run straight with SQLite in one
// transaction on a copy of the project.
//   bench_spread <work folder> [objects = 1000000]

#include "bench/BenchReport.h"
#include "bench/BuildingRegion.h"
#include "bench/ProcessSetUp.h"
#include "building/RateBands.h"
#include "building/ThreadFillRates.h"
#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

QList<int> municipalities(db::Connection& conn) {
    QList<int> ids;
    db::Statement st(conn, QStringLiteral("SELECT ID FROM MOs ORDER BY Name"));
    while (st.step())
        ids << st.columnInt(0);
    return ids;
}

// Every settlement and group of every municipality, the same statements, one transaction.
void SpreadStraight(const QString& path) {
    db::Connection conn(path);
    db::Transaction transaction(conn);
    RateBandWriter writer(conn);
    for (int mo : municipalities(conn)) {
        QStringList codes;
        db::Statement settlements(conn, QStringLiteral("SELECT KLADR FROM Posels WHERE MOsID = ? ORDER BY KLADR"));
        settlements.bind(1, mo);
        while (settlements.step())
            codes << settlements.columnText(0);
        db::Statement rates(conn, QStringLiteral("SELECT VRIsNo, Rate, NewRate FROM Rates WHERE MOsID = ? ORDER BY VRIsNo"));
        rates.bind(1, mo);
        QList<std::tuple<int, QString, QString>> rows;
        while (rates.step())
            rows << std::tuple(rates.columnInt(0), rates.columnText(1), rates.columnText(2));
        for (const QString& code : codes)
            for (const auto& [group, rate, newRate] : rows)
                writer.Run(RateRowStatement(code, group, rate, newRate));
    }
    transaction.commit();
}

QString Checksum(const QString& path) {
    db::Connection conn(path, db::OpenMode::ReadOnly);
    return conn.scalar(QStringLiteral("SELECT printf('%.6f/%.6f', SUM(Rate * ID), SUM(NewRate * ID)) FROM Buildings"))
        .toString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 1000000, "objects");
    if (!args) return 2;
    bench::RegionParameters region;
    region.plots = args->size;
    region.municipalities = 300;
    region.settlementsPerMunicipality = 10;
    try {
        const QString generated = args->folder.filePath(QStringLiteral("region.oks"));
        const QString path = args->folder.filePath(QStringLiteral("spread.oks"));
        const QString straight = args->folder.filePath(QStringLiteral("straight.oks"));
        bench::GenerateBuildingObjectsDatabase(generated, region);
        // Both runs start from a copy of the generated file, written alike.
        QFile::copy(generated, path);
        QFile::copy(generated, straight);
        QList<int> ids;
        {
            db::Connection conn(path, db::OpenMode::ReadOnly);
            ids = municipalities(conn);
        }

        QString failure;
        const double cpuBefore = bench::CpuSeconds();
        const double spread = bench::Seconds([&] {
            auto* worker = NewWorker<TFillObjectsRates>();
            worker->Municipalities = ids;
            worker->SetDatabasePath(path);
            worker->start();
            worker->wait();
            failure = worker->ErrorText();
            if (!worker->Written()) failure += QStringLiteral(" nothing written");
            delete worker;
        });
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "spreading failed: %s\n", qPrintable(failure));
            return 1;
        }
        const double spreadCpu = bench::CpuSeconds() - cpuBefore;
        const double baselineCpuBefore = bench::CpuSeconds();
        const double baseline = bench::Seconds([&] { SpreadStraight(straight); });
        const double baselineCpu = bench::CpuSeconds() - baselineCpuBefore;
        if (Checksum(path) != Checksum(straight)) {
            std::fprintf(stderr, "the spread and the straight statements disagree\n");
            return 1;
        }
        bench::Report("objects", double(region.plots), 0);
        bench::Report("settlements", double(region.municipalities * region.settlementsPerMunicipality), 0);
        bench::Report("spread_s", spread);
        bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
        bench::Report("baseline_s", baseline);
        bench::Report("spread_ratio", spread / baseline);
        // Processor time holds when other work shares the machine and stretches the wall clock.
        bench::Report("spread_cpu_s", spreadCpu);
        bench::Report("baseline_cpu_s", baselineCpu);
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
