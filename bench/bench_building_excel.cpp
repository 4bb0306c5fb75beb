// The building program's Excel import of objects at a region's size: a workbook of N objects of
// the five kinds (11 columns: number, kind, settlement, municipality, area, cost, payer, name,
// purpose, year, date) loaded by the import worker into a fresh project, against the baseline
// of SQLite alone inserting the same rows with the Buildings indexes.
//   bench_building_excel <work folder> [objects = 100000]

#include "bench/BenchReport.h"
#include "bench/BuildingsBaseline.h"
#include "building/ExcelKinds.h"
#include "common/db/Connection.h"
#include "common/exchange/ThreadLoadExcel.h"
#include "common/kladr/KladrTree.h"

#include <QApplication>
#include <QFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

const char* const kColumns[] = {"CadastralNo2", "ObjectTypeName", "KLADR", "MOsName", "Area", "Cost",
                                "Payer",        "BuildingName",   "Assignation", "YearBuilt", "DateSaveXML"};

bool WriteObjectsWorkbook(const QString& path, qint64 count) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kColumns[c], nullptr);
    for (qint64 i = 0; i < count; ++i) {
        const bench::BuildingRow row = bench::GeneratedBuilding(i);
        const auto r = lxw_row_t(i + 1);
        const auto text = [&](int c, const QString& value) {
            worksheet_write_string(sheet, r, lxw_col_t(c), value.toUtf8().constData(), nullptr);
        };
        text(0, row.cadastralNo2);
        text(1, row.objectTypeName);
        text(2, row.kladr);
        text(3, row.moName);
        worksheet_write_number(sheet, r, 4, row.area, nullptr);
        worksheet_write_number(sheet, r, 5, row.cost, nullptr);
        text(6, QStringLiteral("да"));
        text(7, row.name);
        text(8, row.assignation);
        worksheet_write_number(sheet, r, 9, row.yearBuilt, nullptr);
        text(10, QStringLiteral("01.02.2019"));
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

std::shared_ptr<const KladrTree> RegionTree() {
    std::vector<KladrEntry> entries{{QStringLiteral("Регион"), QStringLiteral("0700000000000"), {}, {}, QStringLiteral("0")},
                                    {QStringLiteral("Район р-н"), QStringLiteral("0700100000000"), {}, {}, QStringLiteral("0")}};
    for (const QString& code : bench::BuildingSettlementCodes()) {
        const QString city = code.left(8) + QStringLiteral("00000");
        if (entries.back().CODE != city) entries.push_back({QStringLiteral("Город ") + city, city, {}, {}, QStringLiteral("0")});
        entries.push_back({QStringLiteral("Пункт ") + code, code, {}, {}, QStringLiteral("0")});
    }
    return std::make_shared<const KladrTree>(KladrTree::Build(entries));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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
    TLoadExcelData::Kinds()[1] = &building::LoadBuildingsSheet;
    RelationArray relations;
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        relations.push_back({c + 1, QString::fromLatin1(kColumns[c])});
    QStringList protocol;
    auto* worker = NewWorker<TLoadExcelData>();
    worker->FileName = workbook;
    worker->ImportKind = 1;
    worker->Relations = &relations;
    worker->NotifyProgress = false;
    worker->RegionCode = QStringLiteral("07");
    worker->RegionTree = RegionTree();
    worker->SetDatabasePath(project);
    QObject::connect(worker, &TLoadExcelData::ProtocolLinesAdded, [&](const QStringList& lines) { protocol << lines; });
    const double excel = bench::Seconds([&] {
        worker->start();
        while (!worker->wait(QDeadlineTimer(20)))
            QCoreApplication::processEvents();
    });
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(worker);
    delete worker;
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
    bench::Report("excel_ratio", excel / baseline);
    bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
    return 0;
}
