/*
 * Exports to XML in a worker thread: Execute chooses by ExportMode between the cost results and
 * the dictionary, both written through one XMLPartFiles. For cost results a first query counts the
 * rows for the progress range, and a second with the same filter feeds them one by one to a
 * CostResultWriter, which takes or refuses each. Normal and cancelled runs end in ReportEnd;
 * OnFailure words the message of an error, with the files already written.
 */
#include "common/exchange/ThreadSaveXML.h"

#include "common/core/EchoedValue.h"
#include "common/db/Statement.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kProgressEvery = 256;
// The skipped plots a message names; the rest are counted.
constexpr int kSkippedShown = 20;
// The part files a failure names; the rest are counted.
constexpr int kWrittenShown = 20;

QString TableName(CostResultSource::Table table) {
    return table == CostResultSource::Table::Buildings ? QStringLiteral("Buildings") : QStringLiteral("Parcels");
}

// The query of the cost results, from our own fragments: the rows of the range by dates, in the
// order of their days, blocks (plots only) and numbers. A date is compared as its day: a stored
// date with a time of day belongs to its day's range and group.
QString CostResultQuery(CostResultSource::Table table, bool byDates, bool countOnly) {
    const QString name = TableName(table);
    QString sql = countOnly ? QStringLiteral("SELECT COUNT(*) FROM ") + name
                            : QStringLiteral("SELECT CadastralNo, CadastralNo2, CadastralBlock, DateSaveXML, DocNoXML, "
                                             "DocNameXML, DocDateXML, NewSCCost, NewCost FROM ") +
                                  name;
    // The last day counts whole: for the days 45000 to 45001 a row stored as 45001.75 passes,
    // being below 45002, while 45002 itself does not.
    if (byDates) sql += QStringLiteral(" WHERE DateSaveXML >= ?1 AND DateSaveXML < ?2 + 1");
    if (countOnly) return sql;
    QStringList order;
    // The cast drops the time of day, so 45001.25 and 45001.75 fall into one day and are ordered
    // by block and number, not by hour.
    if (byDates) order << QStringLiteral("CAST(DateSaveXML AS INTEGER)");
    if (table == CostResultSource::Table::Parcels) order << QStringLiteral("CadastralBlock");
    order << QStringLiteral("CadastralNo");
    return sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

std::optional<double> OptionalDouble(const db::Statement& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    return row.columnDouble(column);
}

// A date column as its day.
std::optional<double> OptionalDay(const db::Statement& row, int column) {
    const std::optional<double> date = OptionalDouble(row, column);
    return date ? std::optional<double>(std::floor(*date)) : std::nullopt;
}

} // namespace

TSaveXML::TSaveXML(Pass pass, QObject* owner) : Worker(pass, owner) {}

void TSaveXML::SetProgressRange(int rows) {
    ReportRange(0, std::max(1, rows));
}

void TSaveXML::ShowProgress(int exported) {
    ReportProgress(exported, QStringLiteral("Всего выгружено: %1").arg(exported) + CountNoun.of(exported));
}

void TSaveXML::Execute() {
    XMLPartFiles files(FileName);
    // The files written stay known whatever ends the run.
    struct KeepWritten {
        TSaveXML& worker;
        XMLPartFiles& files;
        // Declared after files and so destroyed before it: the list is copied while files still
        // exists, on a normal return and while an exception unwinds alike. OnFailure relies on
        // that copy.
        ~KeepWritten() { worker.WrittenFiles = files.Written(); }
    } keepWritten{*this, files};
    if (ExportMode == 2)
        SaveDictionary(files);
    else if (ExportMode == 0 || ExportMode == 1)
        SaveCostResults(files);
    // An exception from either save skips these two lines, so ReportEnd speaks only of finished or
    // cancelled runs.
    WasCancelled = Cancelled();
    ReportEnd();
}

void TSaveXML::OnFailure(const std::exception_ptr& error) {
    QString text = QStringLiteral("Ошибка при выгрузке данных в XML!!!\n") + ::ErrorText(error);
    // The parts written before the failure stay, each complete: the user learns which they are.
    if (!WrittenFiles.isEmpty()) {
        text += QStringLiteral("\n\nФайлы, записанные до ошибки, остались на диске (%1):").arg(WrittenFiles.size());
        for (const QString& path : WrittenFiles.mid(0, kWrittenShown))
            text += u'\n' + QFileInfo(path).fileName();
        if (WrittenFiles.size() > kWrittenShown) text += QStringLiteral("\n...");
    }
    AppMessageBox(text, AppMsg::Error);
}

void TSaveXML::ReportEnd() {
    if (WasCancelled)
        AppMessageBox(QStringLiteral("Выгрузка прервана! ") +
                          CountNoun.countedAfter(Participle(QStringLiteral("Выгружен")), Exported) + u'.',
                      AppMsg::Information);
    if (!Skipped.isEmpty()) {
        QString text = SkippedHeading + QStringLiteral(" (%1):").arg(Skipped.size());
        for (const QString& number : Skipped.mid(0, kSkippedShown))
            text += u'\n' + (number.isEmpty() ? QStringLiteral("<пусто>") : number);
        if (Skipped.size() > kSkippedShown) text += QStringLiteral("\n...");
        AppMessageBox(text, AppMsg::Information);
    }
}

void TSaveXML::SaveCostResults(XMLPartFiles& files) {
    db::Connection& connection = Db();
    auto bindRange = [&](db::Statement& st) {
        if (!ByDates) return;
        st.bind(1, DateStart);
        st.bind(2, DateEnd);
    };
    db::Statement count(connection, CostResultQuery(Source.table, ByDates, true));
    bindRange(count);
    // A count of 0 still gives the range 0 to 1, through SetProgressRange.
    SetProgressRange(count.step() ? count.columnInt(0) : 0);
    ShowProgress(0);

    db::Statement rows(connection, CostResultQuery(Source.table, ByDates, false));
    bindRange(rows);
    CostResultWriter writer(Project, files, ByDates, Limits);
    CostResultRow row;
    // The cancel is asked before the step, so no further row is fetched after it; the loop just
    // ends, and Finish below runs for a cancelled export too.
    while (!Cancelled() && rows.step()) {
        row.CadastralNo = rows.columnText(0);
        row.CadastralNo2 = rows.columnText(1);
        row.CadastralBlock = rows.columnText(2);
        row.DateSaveXML = OptionalDay(rows, 3);
        row.DocNoXML = rows.columnText(4);
        row.DocNameXML = rows.columnText(5);
        row.DocDateXML = OptionalDay(rows, 6);
        row.NewSCCost = rows.columnDouble(7);
        row.NewCost = rows.columnDouble(8);
        if (!writer.Add(row))
            Skipped << EchoedValue(row.CadastralNo2.isEmpty() ? row.CadastralNo : row.CadastralNo2);
        Exported = writer.Added();
        // Reports follow the writer's count, not the rows read: at 0, 256, 512 and so on. The call
        // after the loop shows the remainder, such as 300.
        if (Exported % kProgressEvery == 0) ShowProgress(Exported);
    }
    ShowProgress(Exported);
    writer.Finish();
}

void TSaveXML::SaveDictionary(XMLPartFiles& files) {
    // Without a dictionary writer mode 2 writes nothing and still reaches the end report.
    if (SaveDictionaryWith) SaveDictionaryWith(*this, files);
}
