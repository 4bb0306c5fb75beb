// The grid export to .xlsx at a region's size: N rows of 40 columns (numbers with display
// formats, whole numbers and texts) under a two-row header with merged cells and a footer,
// written by the real worker from its own connection; against a baseline of the same run's
// machine: the same query's values written by libxlsxwriter in constant-memory mode without any
// format, merge or page setup. Beside the times, the processor time of each (all threads): on a
// busy machine the export's threads find no free processors, and its time follows its processor
// time.
//   bench_excel_export <work folder> [rows = 1000000]

#include "bench/BenchReport.h"
#include "bench/ProcessSetUp.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/exchange/SaveExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"

#include <QApplication>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cstdio>
#include <memory>

namespace {

// The table, the dataset, the grid and the baseline all loop over this count and take names and
// kinds from ColumnName and KindOf, so the four agree column by column. A different count also
// needs the limits in KindOf looked at, since whatever lies past 29 becomes text.
constexpr int kColumns = 40;

// Columns 0..19 real numbers, 20..29 whole numbers, 30..39 texts.
enum class Kind { Real, Whole, Text };
Kind KindOf(int c) {
    return c < 20 ? Kind::Real : c < 30 ? Kind::Whole : Kind::Text;
}
QString ColumnName(int c) {
    return QStringLiteral("C%1").arg(c);
}

// Builds the column definitions and the SELECT expressions in the same loop, so that expression c
// fills column Cc. Both lists start with a comma because ID always stands in front of them.
void Generate(const QString& path, qint64 rows) {
    db::Connection connection(path, db::OpenMode::Create);
    QString create = QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY");
    QString select;
    for (int c = 0; c < kColumns; ++c) {
        const Kind kind = KindOf(c);
        create += u',' + ColumnName(c) +
                  (kind == Kind::Real ? QStringLiteral(" REAL") : kind == Kind::Whole ? QStringLiteral(" INTEGER") : QStringLiteral(" TEXT"));
        // Each value follows from the row number i alone, so every run of a given size gets the
        // same data: row 100 has 100 * 1.37 / 100 = 1.37 in C0, and row 50 has (50 * 21) % 1000 =
        // 50 in C20. C30 repeats after 30 * 97 + 11 = 2921 different texts. The space after the
        // SQL remainder sign matters: without it, QString::arg would take the sign and the digits
        // as a place marker.
        select += u',' + (kind == Kind::Real    ? QStringLiteral("i * %1.37 / 100.0").arg(c + 1)
                          : kind == Kind::Whole ? QStringLiteral("(i * %1) % 1000").arg(c + 1)
                                                : QStringLiteral("'значение ' || (i % %1)").arg(c * 97 + 11));
    }
    connection.exec(create + u')');
    QString columns;
    for (int c = 0; c < kColumns; ++c)
        columns += u',' + ColumnName(c);
    connection.exec(QStringLiteral("BEGIN"));
    // SQLite makes the rows itself from a counter whose limit is the bound value: 3 gives IDs 1, 2
    // and 3. The first SELECT is unconditional, so a limit of 0 still gives one row.
    connection.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                      "INSERT INTO T(ID") + columns + QStringLiteral(") SELECT i") + select +
                           QStringLiteral(" FROM n"),
                       {rows});
    connection.exec(QStringLiteral("COMMIT"));
}

// Our export: the worker as the export entry starts it, without the dialog.
bool RunExport(TVantDBGrid& grid, const QString& database, const QString& out) {
    // The worker gets everything it needs before start(): the grid's layout, its character width
    // and a row source. It is given the database as a path, not the connection that the caller's
    // dataset uses.
    const std::unique_ptr<TSaveExcelData> owned(NewWorker<TSaveExcelData>());
    TSaveExcelData& worker = *owned;
    worker.FileName = out;
    worker.Format = excel::FileFormat::Xlsx;
    worker.Grid = grid.Layout();
    worker.CharWidth = grid.CharWidth();
    worker.MaxRows = excel::kXlsxMaxRows;
    worker.SetupSheet = SetupParcelsSheet;
    std::vector<int> columns;
    for (int c = 0; c < grid.GetColCount(); ++c)
        columns.push_back(c);
    worker.Source = MakeGridRowSource(grid, columns);
    worker.SetDatabasePath(database);
    // The queued connection makes quit run in the main thread's event loop. If the worker ends
    // before exec() is entered, the call waits in the queue and still ends the loop; a direct call
    // at that moment would be lost and exec() would not return.
    QObject::connect(owned.get(), &QThread::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    worker.start();
    QCoreApplication::exec();
    // Read only after the loop has ended, that is, once the worker has signalled that it finished.
    return worker.Written;
}

// The baseline: the same values, plainly.
void RunBaseline(const QString& database, const QString& out) {
    db::Connection connection(database, db::OpenMode::ReadOnly);
    QString columns;
    for (int c = 0; c < kColumns; ++c)
        columns += (c ? QStringLiteral(",") : QString()) + ColumnName(c);
    db::Statement rows(connection, QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM T"));
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps only the current row in memory and writes it out when a
    // later row begins. Cells must therefore come in row order, as the loop below gives them; a
    // cell for an earlier row could no longer be stored.
    options.constant_memory = LXW_TRUE;
    // Lets the package grow past the 4 GB limits of the plain zip format.
    options.use_zip64 = LXW_TRUE;
    const QByteArray path = out.toUtf8();
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_row_t r = 0;
    while (rows.step()) {
        for (int c = 0; c < kColumns; ++c) {
            // Whole numbers go through columnDouble as well: xlsx cells hold numbers as doubles,
            // and the generated ones stay below 1000, so nothing is lost.
            if (KindOf(c) == Kind::Text)
                worksheet_write_string(sheet, r, lxw_col_t(c), rows.columnText(c).toUtf8().constData(), nullptr);
            else
                worksheet_write_number(sheet, r, lxw_col_t(c), rows.columnDouble(c), nullptr);
        }
        ++r;
    }
    // Closing is what assembles the file and frees the workbook, so a failure to write it shows up
    // here and is turned into an exception for main.
    if (workbook_close(book) != LXW_NO_ERROR) throw db::SqlError(0, QStringLiteral("baseline not written"));
}

} // namespace

// Generates the table, opens it as a dataset, dresses a grid over it, then times the export and
// after it the baseline on the same database file. Exit code 2 stands for unusable arguments and 1
// for an exception.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    // Messages go to stderr and are answered with the default for their flags, so that a run
    // without a user does not stop at a box.
    SetAppMessageBoxHandler([](const QString& text, int flags) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return DefaultAnswer(flags);
    });
    const auto args = bench::ParseArguments(argc, argv, 1000000, "rows");
    if (!args) return 2;
    const QString database = args->folder.filePath(QStringLiteral("export.mds"));
    try {
        bench::Report("generate_s", bench::Seconds([&] { Generate(database, args->size); }));

        db::Connection connection(database);
        db::TDataSet rows;
        rows.setConnection(&connection);
        QString columns;
        for (int c = 0; c < kColumns; ++c)
            columns += u',' + ColumnName(c);
        rows.setCommandText(QStringLiteral("SELECT ID") + columns + QStringLiteral(" FROM T"));
        rows.addField(QStringLiteral("ID"), db::FieldType::AutoInc);
        for (int c = 0; c < kColumns; ++c) {
            const Kind kind = KindOf(c);
            // The field types mirror the column types made by Generate; only texts carry a size.
            db::TField& f = rows.addField(ColumnName(c), kind == Kind::Real    ? db::FieldType::Float
                                                         : kind == Kind::Whole ? db::FieldType::Integer
                                                                               : db::FieldType::String,
                                          kind == Kind::Text ? 40 : 0);
            f.setDisplayLabel(QStringLiteral("Показатель||%1").arg(c + 1)).setDisplayWidth(12);
            // The three sections are for positive, negative and zero values, and the last shows a
            // zero as blank.
            if (kind == Kind::Real) f.setDisplayFormat(QStringLiteral("0.00;-0.00;#"));
            if (kind == Kind::Whole) f.setDisplayFormat(QStringLiteral("#,##0"));
        }
        rows.setKeyField(QStringLiteral("ID"));
        rows.open();

        // Declared after the dataset and the connection, so it is destroyed before them and its
        // columns do not outlive the fields they refer to.
        TVantDBGrid grid;
        grid.SetColCount(kColumns);
        grid.SetFixedRows(2);
        for (int c = 0; c < kColumns; ++c)
            grid.Column(c).Field.SetField(rows.fieldByName(ColumnName(c)));
        // Captions go to pairs of columns: c = 0 gives group 1 over columns 0 and 1, c = 38 gives
        // group 20 over 38 and 39. The condition c + 1 < kColumns keeps a pair from reaching past
        // the last column if the count is odd.
        for (int c = 0; c + 1 < kColumns; c += 2) {
            grid.GetHeaderCell(c, 0)->Text = QStringLiteral("Группа %1").arg(c / 2 + 1);
            grid.Header.MergeCells(c, 0, 1, 0);
        }
        grid.SetDataSource(&rows);
        for (int c = 0; c < kColumns; ++c)
            grid.SetColWidth(c, grid.CharWidth() * 12);
        grid.SetFooterRowCount(1);
        grid.Footer.Cell(0, 0)->Text = QStringLiteral("Итого");
        grid.Footer.MergeCells(0, 0, 2, 0);

        const QString out = args->folder.filePath(QStringLiteral("export.xlsx"));
        bool written = false;
        // The counter runs for the whole process, so only the difference of two readings leaves
        // out the generation before it.
        const double exportCpuFrom = bench::CpuSeconds();
        const double exportSeconds = bench::Seconds([&] { written = RunExport(grid, database, out); });
        const double exportCpu = bench::CpuSeconds() - exportCpuFrom;
        // Read before the baseline runs, because a high-water mark never falls and would take in
        // the baseline's memory too.
        const double peak = bench::PeakRssMb();
        if (!written) std::fprintf(stderr, "the export was not written\n");
        bench::Report("export_s", exportSeconds);
        bench::Report("export_cpu_s", exportCpu);
        bench::Report("export_file_mb", double(QFileInfo(out).size()) / (1024.0 * 1024.0), 1);
        bench::Report("peak_rss_mb", peak, 1);

        const double baselineCpuFrom = bench::CpuSeconds();
        const double baselineSeconds =
            bench::Seconds([&] { RunBaseline(database, args->folder.filePath(QStringLiteral("baseline.xlsx"))); });
        bench::Report("baseline_s", baselineSeconds);
        bench::Report("baseline_cpu_s", bench::CpuSeconds() - baselineCpuFrom);
        // Elapsed times are compared, not processor times: 30 s against 20 s gives 1.5, and a
        // value below 1 means the full export beat the plain writer.
        bench::Report("export_ratio", exportSeconds / baselineSeconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
