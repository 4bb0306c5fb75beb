// The cost-result export at a region's size: the real worker writes the cost results of N
// generated plots as part files, against a baseline of the same run's machine: the same query
// and a plain streaming write of each row's values to one text file.
//   bench_xml_export <work folder> [plots = 1000000]

#include "bench/BenchReport.h"
#include "bench/ProcessSetUp.h"
#include "bench/RegionGenerator.h"
#include "common/core/DateFormat.h"
#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/exchange/ThreadSaveXML.h"
#include "common/ui/AppMessageBox.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

// Our export: the worker as the dialog starts it, without the dialog.
int RunExport(const QString& database, const QDir& out, int* files) {
    const std::unique_ptr<TSaveXML> owned(NewWorker<TSaveXML>());
    TSaveXML& worker = *owned;
    worker.SetDatabasePath(database);
    worker.ExportMode = 1;
    worker.FileName = {out.path(), QStringLiteral("COST_bench_123456789012_"), QStringLiteral("09"),
                       QStringLiteral("_01042024"), false};
    worker.Project.KLADR = QStringLiteral("0900000000000");
    worker.Project.Date = DaysFromDate(QDate(2024, 1, 1));
    worker.Project.SenderName = QStringLiteral("Департамент");
    worker.Project.RecipientKod = QStringLiteral("123456789012");
    worker.Project.Today = DaysFromDate(QDate(2024, 4, 1));
    QObject::connect(owned.get(), &QThread::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    worker.start();
    QCoreApplication::exec();
    *files = int(worker.WrittenFiles.size());
    return worker.Exported;
}

// The baseline: the same rows in the same order, their values written as plain text lines.
qint64 RunBaseline(const QString& database, const QString& path) {
    db::Connection connection(database);
    db::Statement rows(connection, QStringLiteral("SELECT CadastralNo, CadastralNo2, CadastralBlock, DateSaveXML, "
                                                  "DocNoXML, DocNameXML, DocDateXML, NewSCCost, NewCost FROM Parcels "
                                                  "ORDER BY CadastralBlock, CadastralNo"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw db::SqlError(0, QStringLiteral("cannot write the baseline"));
    QByteArray buffer;
    qint64 count = 0;
    while (rows.step()) {
        buffer += rows.columnText(1).toUtf8();
        buffer += ';';
        buffer += rows.columnText(2).toUtf8();
        buffer += ';';
        buffer += QByteArray::number(rows.columnDouble(7), 'f', 2);
        buffer += ';';
        buffer += QByteArray::number(rows.columnDouble(8), 'f', 2);
        buffer += '\n';
        if (buffer.size() > (1 << 20)) {
            file.write(buffer);
            buffer.clear();
        }
        ++count;
    }
    file.write(buffer);
    return count;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    // A message of the run is printed, never waited for.
    SetAppMessageBoxHandler([](const QString& text, int flags) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return DefaultAnswer(flags);
    });
    const auto args = bench::ParseArguments(argc, argv, 1000000, "plots");
    if (!args) return 2;
    const QDir& folder = args->folder;
    bench::RegionParameters params;
    params.plots = args->size;
    try {
        const QString database = folder.filePath(QStringLiteral("export.mds"));
        bench::Report("generate_s", bench::Seconds([&] { bench::GenerateLandDatabase(database, params); }));
        QDir out(folder.filePath(QStringLiteral("out")));
        out.mkpath(QStringLiteral("."));

        int exported = 0;
        int files = 0;
        const double exportSeconds = bench::Seconds([&] { exported = RunExport(database, out, &files); });
        const double peak = bench::PeakRssMb();
        if (exported != params.plots) std::fprintf(stderr, "exported %d of %lld plots\n", exported, params.plots);
        bench::Report("export_s", exportSeconds);
        bench::Report("part_files", files, 0);
        bench::Report("peak_rss_mb", peak, 1);

        const double baselineSeconds =
            bench::Seconds([&] { RunBaseline(database, folder.filePath(QStringLiteral("baseline.txt"))); });
        bench::Report("baseline_s", baselineSeconds);
        bench::Report("export_ratio", exportSeconds / baselineSeconds);
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
