// The building program's Excel import of objects at a region's size: a workbook of N objects of
// the five kinds (a column for every value they have, with the municipality, payer and date) loaded
// by the import worker into a fresh project, against the baseline of SQLite alone inserting the
// same rows with the Buildings indexes.
//   bench_building_excel <work folder> [objects = 100000]

#include "bench/BenchReport.h"
#include "bench/BuildingsBaseline.h"
#include "bench/ProcessSetUp.h"
#include "building/ExcelKinds.h"
#include "common/db/Connection.h"
#include "common/exchange/ThreadLoadExcel.h"

#include <QApplication>
#include <QFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

// The workbook's columns: every value the generated objects have, as the import's fields name them.
const char* const kColumns[] = {"CadastralNo2", "ObjectTypeName", "KLADR", "MOsName", "Area", "Cost", "Payer",
                                "BuildingName", "Assignation", "YearBuilt", "YearUsed", "Floors", "Wall",
                                "CadastralBlock", "ParentCadastralNo", "CadastralNoOKS", "KeyParameters",
                                "FlatFloors", "DegreeReadiness", "OKATO", "District", "Locality", "Street", "Dom",
                                "DateSaveXML"};

// The header takes row 0 and object i goes to row i + 1, so object 0 is in the sheet's second row.
// An xlsx sheet holds 1,048,576 rows, which limits count to 1,048,575.
bool WriteObjectsWorkbook(const QString& path, qint64 count) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kColumns[c], nullptr);
    for (qint64 i = 0; i < count; ++i) {
        const bench::BuildingRow row = bench::GeneratedBuilding(i);
        const auto r = lxw_row_t(i + 1);
        lxw_col_t c = 0;
        // A value the object does not have leaves its cell empty.
        const auto text = [&](const QString& value) {
            // The column advances even when the cell is skipped; otherwise every later value of
            // the row would stand under the wrong header.
            if (!value.isEmpty()) worksheet_write_string(sheet, r, c, value.toUtf8().constData(), nullptr);
            ++c;
        };
        const auto number = [&](double value) {
            // A negative number means the object has no such value; zero is a real value and is
            // written.
            if (value >= 0) worksheet_write_number(sheet, r, c, value, nullptr);
            ++c;
        };
        // These calls must keep the order of kColumns, since a value's column is only its place in
        // this sequence. A column added there needs its call at the same place here.
        text(row.cadastralNo2);
        text(row.objectTypeName);
        text(row.kladr);
        text(row.moName);
        number(row.area);
        number(row.cost);
        text(QStringLiteral("да"));
        text(row.name);
        text(row.assignation);
        number(row.yearBuilt);
        number(row.yearUsed);
        text(row.floors);
        text(row.wall);
        text(row.cadastralBlock);
        text(row.parentNo);
        text(row.cadastralNoOKS);
        text(row.keyParameters);
        text(row.flatFloors);
        number(row.degreeReadiness);
        text(row.okato);
        text(row.district());
        text(row.locality());
        text(row.street());
        text(row.dom());
        text(QStringLiteral("01.02.2019"));
    }
    // The library assembles and writes the file on closing, so an unwritable path shows up only
    // here. Closing also frees the workbook.
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace

// Returns 2 for bad arguments and 1 when a step fails or objects are missing; the import's timings
// are reported only once the stored count matches.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 100000, "objects");
    if (!args) return 2;
    const QString workbook = args->folder.filePath(QStringLiteral("objects.xlsx"));
    if (!WriteObjectsWorkbook(workbook, args->size)) {
        std::fprintf(stderr, "cannot write the workbook\n");
        return 1;
    }
    bench::Report("objects", double(args->size), 0);

    const QString project = args->folder.filePath(QStringLiteral("project.oks"));
    if (!bench::MakeBuildingProject(project)) {
        std::fprintf(stderr, "cannot make the project\n");
        return 1;
    }
    // The loader is put under the same number that ImportKind gets below, and before the worker
    // starts.
    TLoadExcelData::Kinds()[1] = &building::LoadBuildingsSheet;
    RelationArray relations;
    // Relations count sheet columns from 1: c = 0 gives column 1 for CadastralNo2.
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        relations.push_back({c + 1, QString::fromLatin1(kColumns[c])});
    QStringList protocol;
    auto* worker = NewWorker<TLoadExcelData>();
    worker->FileName = workbook;
    worker->ImportKind = 1;
    // The worker gets a pointer, so relations has to outlive its run.
    worker->Relations = &relations;
    worker->NotifyProgress = false;
    worker->RegionCode = QStringLiteral("07");
    worker->RegionTree = bench::BuildingRegionTree();
    worker->SetDatabasePath(project);
    // Without a receiver object the lambda runs in the thread that emits the signal; protocol is
    // read only after the worker has ended.
    QObject::connect(worker, &TLoadExcelData::ProtocolLinesAdded, [&](const QStringList& lines) { protocol << lines; });
    const double excel = bench::Seconds([&] {
        worker->start();
        // Events are handled between waits of at most 20 ms, so that calls queued to this thread
        // are served while the import runs. wait() returns as soon as the thread ends, so the
        // interval itself adds no delay to the measured time.
        while (!worker->wait(QDeadlineTimer(20)))
            QCoreApplication::processEvents();
    });
    // Deleting an object discards the events still posted to it, so what the worker queued last is
    // delivered first.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(worker);
    delete worker;
    // The rows are counted in the database itself, as a partial import would give a time that
    // looks too good.
    const qint64 stored = db::Connection(project).scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings")).toLongLong();
    if (stored != args->size) {
        std::fprintf(stderr, "stored %lld of %lld objects\n%s\n", stored, args->size,
                     qPrintable(protocol.mid(0, 5).join(u'\n')));
        return 1;
    }
    bench::Report("excel_s", excel);
    bench::Report("objects_per_s", double(args->size) / excel, 0);
    const double baseline = bench::BuildingsBaselineSeconds(args->folder.filePath(QStringLiteral("baseline.oks")), args->size);
    bench::Report("baseline_s", baseline);
    // Both times cover the same number of objects: 6 s against a baseline of 2 s gives 3, and
    // lower is better.
    bench::Report("excel_ratio", excel / baseline);
    bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
    return 0;
}
