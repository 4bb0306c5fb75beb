// The valuation-list import of the building program at a region's size: a generated list of N
// objects of the five kinds loaded by the real worker into a generated region without objects,
// against a baseline of the same run's machine (a pugixml parse of the file and a plain prepared
// insert of the same rows, with the indexes of Buildings, in one transaction), and against the list
// read alone by the import's own reader (every object parsed, nothing written).
//   bench_building_import <work folder> [objects = 1000000]

#include "bench/BenchReport.h"
#include "bench/ListReading.h"
#include "bench/RegionGenerator.h"
#include "building/ThreadLoadXML.h"
#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/xml/XMLError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>

namespace {

// Our import: the worker as the dialog starts it, without the dialog.
int RunImport(const QString& database, const QString& list, const QString& region, int* lines) {
    const std::unique_ptr<TLoadXML> worker(NewWorker<TLoadXML>());
    worker->SetDatabasePath(database);
    worker->FileName = list;
    worker->RegionCode = region;
    FileObjectCount = 0;
    FileLoadedCount = 0;
    QObject::connect(worker.get(), &TLoadXML::ProtocolLinesAdded,
                     [lines](const QStringList& added) { *lines += int(added.size()); });
    QObject::connect(worker.get(), &QThread::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    worker->start();
    QCoreApplication::exec();
    return FileLoadedCount;
}

QString Text(pugi::xml_node node) {
    return QString::fromUtf8(node.child_value());
}

QString Attribute(pugi::xml_node node, const char* name) {
    return QString::fromUtf8(node.attribute(name).value());
}

// The baseline: parse the file, then insert each object's values with one prepared statement in
// one transaction.
qint64 RunBaseline(const QString& database, const QString& list) {
    pugi::xml_document document;
    if (!document.load_file(QFile::encodeName(list).constData()))
        throw db::SqlError(0, QStringLiteral("parse failed"));
    db::Connection connection(database);
    db::Transaction transaction(connection);
    db::Statement insert(
        connection,
        QStringLiteral("INSERT INTO Buildings (CadastralNo, CadastralNo2, CadastralBlock, ObjectTypeID, VRIsNo, Area, "
                       "BuildingName, Assignation, CadastralNoOKS, YearBuilt, YearUsed, Floors, ParentCadastralNo, "
                       "OKATO, KLADR, District, Locality, Street, Dom, KeyParameters, Wall, SCCost, Cost, Payer) "
                       "VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"));
    static const char* const kLists[] = {"Buildings", "Constructions", "Uncompleteds", "Flats", "CarParkingSpaces"};
    static const int kTypes[] = {3, 5, 8, 4, 9};
    qint64 rows = 0;
    const pugi::xml_node objects = document.document_element().child("Objects");
    for (int kind = 0; kind < 5; ++kind) {
        for (pugi::xml_node object = objects.child(kLists[kind]).first_child(); object;
             object = object.next_sibling()) {
            const pugi::xml_node details = kind >= 3 ? object.child("ParentOKS") : object;
            const pugi::xml_node location = object.child("Location");
            const double area = object.child("Area").text().as_double();
            const double cost = object.child("CadastralCost").attribute("Value").as_double();
            const QString number = Attribute(object, "CadastralNumber");
            insert.reset();
            insert.bind(1, number);
            insert.bind(2, number);
            insert.bind(3, Text(object.child("CadastralBlock")));
            insert.bind(4, kTypes[kind]);
            insert.bind(5, area);
            insert.bind(6, Text(object.child("Name")));
            insert.bind(7, Text(object.child(kind == 0 ? "AssignationBuilding" : "AssignationName")));
            insert.bind(8, Text(details.child("CadastralNumberOKS")));
            insert.bind(9, details.child("ExploitationChar").attribute("YearBuilt").as_int());
            insert.bind(10, details.child("ExploitationChar").attribute("YearUsed").as_int());
            insert.bind(11, Attribute(details.child("Floors"), "Floors"));
            insert.bind(12, Text(object.child("ParentCadastralNumbers").first_child()));
            insert.bind(13, Text(location.child("OKATO")));
            insert.bind(14, Text(location.child("KLADR")));
            insert.bind(15, Attribute(location.child("District"), "Name"));
            insert.bind(16, Attribute(location.child("Locality"), "Name"));
            insert.bind(17, Attribute(location.child("Street"), "Name"));
            insert.bind(18, Attribute(location.child("Level1"), "Value"));
            insert.bind(19, Attribute(object.child("KeyParameters").first_child(), "Value"));
            insert.bind(20, Attribute(details.child("ElementsConstruct").first_child(), "Wall"));
            insert.bind(21, area > 0 ? cost / area : 0.0);
            insert.bind(22, cost);
            insert.exec();
            ++rows;
        }
    }
    transaction.commit();
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto args = bench::ParseArguments(argc, argv, 1000000, "objects");
    if (!args) return 2;
    const QDir& folder = args->folder;
    bench::RegionParameters params;
    params.plots = args->size;
    try {
        const QString list = folder.filePath(QStringLiteral("objects.xml"));
        const QString ours = folder.filePath(QStringLiteral("import.oks"));
        const QString baseline = folder.filePath(QStringLiteral("baseline.oks"));
        bench::Report("generate_s", bench::Seconds([&] {
                          bench::GenerateBuildingDatabase(ours, params);
                          bench::GenerateBuildingDatabase(baseline, params);
                          if (!bench::WriteObjectsValuationList(list, params))
                              throw db::SqlError(0, QStringLiteral("cannot write the list"));
                      }));
        bench::Report("file_mb", double(QFileInfo(list).size()) / (1024.0 * 1024.0));

        int loaded = 0;
        int lines = 0;
        const double importSeconds = bench::Seconds([&] { loaded = RunImport(ours, list, params.region, &lines); });
        const double peak = bench::PeakRssMb();
        if (loaded != params.plots) std::fprintf(stderr, "loaded %d of %lld objects\n", loaded, params.plots);
        bench::Report("import_s", importSeconds);
        bench::Report("objects_per_s", double(loaded) / importSeconds, 0);
        bench::Report("protocol_lines", lines, 0);
        bench::Report("peak_rss_mb", peak, 1);

        qint64 parsed = 0;
        const double parseSeconds = bench::Seconds([&] { parsed = bench::ReadListAlone(list); });
        if (parsed != params.plots) std::fprintf(stderr, "parsed %lld of %lld objects\n", parsed, params.plots);
        bench::Report("parse_s", parseSeconds);

        const double baselineSeconds = bench::Seconds([&] { RunBaseline(baseline, list); });
        bench::Report("baseline_s", baselineSeconds);
        bench::Report("baseline_ratio", importSeconds / baselineSeconds);
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const EXMLDocError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
