// The valuation-list import at a region's size: a generated list of N plots loaded by the real
// worker into a generated region without plots, against a baseline of the same run's machine (a
// pugixml parse of the file and a plain prepared insert of the same rows in one transaction), and
// against the list read alone by the import's own reader (every plot parsed, nothing written), and
// against its floor: SQLite alone writing the plots the import stored (ListImportFloor.h). The
// import and its floor run in turn a few times, the best of each compared (ListImportBench.h).
//   bench_import <work folder> [plots = 1000000]

#include "bench/BenchReport.h"
#include "bench/ListImportBench.h"
#include "bench/ListImportFloor.h"
#include "bench/ProcessSetUp.h"
#include "bench/RegionGenerator.h"
#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/exchange/ExistingNumbers.h"
#include "land/ThreadLoadXML.h"
#include "land/formLoadXML.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

const char* Text(pugi::xml_node parent, const char* tag) {
    return parent.child(tag).child_value();
}

// The baseline: parse the file, then insert each plot's values with one prepared statement in one
// transaction.
qint64 RunBaseline(const QString& database, const QString& list) {
    pugi::xml_document document;
    if (!document.load_file(QFile::encodeName(list).constData()))
        throw db::SqlError(0, QStringLiteral("parse failed"));
    db::Connection connection(database);
    db::Transaction transaction(connection);
    db::Statement insert(
        connection,
        QStringLiteral("INSERT INTO Parcels (CadastralNo, CadastralNo2, Payer, CadastralBlock, Name, "
                       "VRIsID, Area, RazrIsp, PoselsID, Address, Cost, SCCost) "
                       "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    qint64 rows = 0;
    const pugi::xml_node parcels = document.document_element().child("Objects").child("Parcels");
    for (pugi::xml_node plot = parcels.first_child(); plot; plot = plot.next_sibling()) {
        const QString number = QString::fromUtf8(plot.attribute("CadastralNumber").value());
        const double area = plot.child("Area").child("Area").text().as_double();
        const double cost = plot.child("CadastralCost").attribute("Value").as_double();
        insert.reset();
        insert.bind(1, number);
        insert.bind(2, number);
        insert.bind(3, QString::fromUtf8(Text(plot, "CadastralBlock")));
        insert.bind(4, QString::fromUtf8(Text(plot, "Name")));
        insert.bind(5, 1);
        insert.bind(6, area);
        insert.bind(7, QString::fromUtf8(plot.child("Utilization").attribute("Utilization").value()));
        insert.bind(8, 1);
        insert.bind(9, QString::fromUtf8(Text(plot.child("Location").child("Address"), "KLADR")));
        insert.bind(10, cost);
        insert.bind(11, area > 0 ? cost / area : 0.0);
        insert.exec();
        ++rows;
    }
    transaction.commit();
    return rows;
}

// Appends lines to the dialog's protocol in the worker's delivery batches.
double ProtocolSeconds(int lines) {
    TfrmLoadXML dialog;
    QStringList batch;
    for (int i = 0; i < 2000; ++i)
        batch << QStringLiteral("Участок 09:01:0000001:%1 -> Отсутствует элемент \"Location\"").arg(i);
    return bench::Seconds([&] {
        for (int added = 0; added < lines; added += int(batch.size())) {
            dialog.AddProtocolLines(batch);
            QCoreApplication::processEvents();
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 1000000, "plots");
    if (!args) return 2;
    const QDir& folder = args->folder;
    bench::RegionParameters listParams;
    listParams.plots = args->size;
    bench::RegionParameters regionParams = listParams;
    regionParams.plots = 0;
    try {
        const QString list = folder.filePath(QStringLiteral("list.xml"));
        const QString start = folder.filePath(QStringLiteral("start.mds"));
        const QString ours = folder.filePath(QStringLiteral("import.mds"));
        const QString baseline = folder.filePath(QStringLiteral("baseline.mds"));
        const QString floor = folder.filePath(QStringLiteral("floor.mds"));
        bench::Report("generate_s", bench::Seconds([&] {
                          bench::GenerateLandDatabase(start, regionParams);
                          bench::GenerateLandDatabase(baseline, regionParams);
                          if (!bench::WriteValuationList(list, listParams))
                              throw db::SqlError(0, QStringLiteral("cannot write the list"));
                      }));
        bench::Report("file_mb", double(QFileInfo(list).size()) / (1024.0 * 1024.0));

        std::optional<bench::StoredRows> stored; // the same rows in every round
        bench::ReportListImport(
            list, listParams.plots, "plots",
            [&] {
                bench::CopyDatabase(start, ours);
                bench::CopyDatabase(start, floor);
                // A run of the import dialog starts so.
                ExistingParcels.reset();
                BatchLoaded = 0;
                BatchTotal = 0;
                BatchWritten = false;
            },
            [&](int* lines) {
                const std::unique_ptr<TLoadXML> worker(NewWorker<TLoadXML>());
                worker->FileKind = TLoadXML::kLoadableKind;
                bench::RunListWorker(*worker, ours, list, regionParams.region, lines);
                return qint64(BatchLoaded);
            },
            [&] { return bench::Seconds([&] { RunBaseline(baseline, list); }); },
            [&] {
                if (!stored)
                    stored = bench::StoredRows::Read(ours, QStringLiteral("Parcels"),
                                                     QStringLiteral("CadastralNo"));
                return bench::Floor(floor, *stored);
            });
        bench::Report("protocol_100k_lines_s", ProtocolSeconds(100000));
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const EXMLDocError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
