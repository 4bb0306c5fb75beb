#include "common/exchange/ThreadLoadExcel.h"

#include "common/core/DateFormat.h"
#include "common/core/EchoedValue.h"
#include "common/core/FloatFormat.h"
#include "common/core/ListNumber.h"
#include "common/db/Transaction.h"
#include "common/ui/ErrorMessage.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <cmath>
#include <limits>
#include <utility>

namespace {

const excel::SheetCell kEmptyCell;
// Rows handed from the reading thread at a time, and the batches that may wait: enough rows
// (a few megabytes) that neither thread waits for the other while the writer commits or the
// reader unpacks a larger block.
constexpr std::size_t kRowsReadAhead = 64;
constexpr std::size_t kBatchesReadAhead = 32;


// The day after 31.12.9999, the last day a spreadsheet shows: a larger number is no date.
constexpr double kPastLastDay = 2958466;

bool IsTrimmed(QChar c) {
    return c.unicode() <= u' ' || c.isSpace();
}

// A cause that ends in its bracketed detail, or in a word, ends its sentence before the next.
QString Sentence(const QString& text) {
    if (text.isEmpty() || text.endsWith(u'.') || text.endsWith(u'!') || text.endsWith(u'?')) return text;
    return text + u'.';
}

} // namespace

TLoadExcelData::TLoadExcelData(Pass pass, QObject* owner) : Worker(pass, owner) {}

std::map<int, TLoadExcelData::KindRoutine>& TLoadExcelData::Kinds() {
    static std::map<int, KindRoutine> kinds;
    return kinds;
}

void TLoadExcelData::OnFailure(const std::exception_ptr& error) {
    ReportProtocolLine(QStringLiteral("!!! Загрузка прервана: ") + Sentence(ErrorLine(error)) +
                       (m_committedRow >= FirstDataRow
                            ? QStringLiteral(" Записаны строки по %1-ю, остальные данные файла не записаны.")
                                  .arg(m_committedRow)
                            : QStringLiteral(" Данные файла не записаны.")));
}

void TLoadExcelData::Execute() {
    // The workbook is closed on every way out, not only when the worker goes.
    const auto closeSheet = qScopeGuard([this] {
        m_rows.reset();
        m_reader.reset();
    });
    try {
        OpenSheet();
    } catch (const excel::ReadError& e) {
        ReportProtocolLine(QStringLiteral("!!! Ошибка при открытии файла \"") + FileName +
                           QStringLiteral("\": ") + e.message());
        return;
    }
    const auto kind = Kinds().find(ImportKind);
    if (Cancelled() || kind == Kinds().end() || !Relations) return;
    if (RegionCode.isEmpty())
        RegionCode = Db().scalar(QStringLiteral("SELECT substr(KLADR, 1, 2) FROM ProjectData")).toString();
    // Every row's savepoint journals the pages the row changes. Kept in memory (the setting counts
    // from the next transaction on), that journal costs no writes to a temporary file per row.
    Db().exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    db::Transaction transaction(Db(), db::Transaction::Bulk);
    m_transaction = &transaction;
    m_lastCommit.start();
    try {
        kind->second(*this);
        ShowProgressReached();
    } catch (...) {
        m_transaction = nullptr;
        TableReplaced = false;
        throw; // the workbook is undone with its transaction
    }
    m_transaction = nullptr;
    transaction.commit();
    for (const QString& line : std::exchange(m_resultLines, {}))
        ReportProtocolLine(line);
}

void TLoadExcelData::CommitSoFar() {
    if (!m_transaction) return;
    m_transaction->commitAndContinue();
    m_committedRow = m_row;
    m_lastCommit.start();
}

void TLoadExcelData::CommitInBatches() {
    if (m_lastCommit.isValid() && m_lastCommit.elapsed() >= CommitIntervalMs) CommitSoFar();
}

bool TLoadExcelData::FetchNext() {
    // The row after the current one is read before the current one is written: damage found in it
    // waits until that row is due, so that the rows before the damage are all written.
    try {
        m_hasNext = m_rows ? m_rows->Next(m_next) : m_reader->NextRow(m_next);
    } catch (const excel::ReadError&) {
        m_hasNext = false;
        m_readFailure = std::current_exception();
    }
    return m_hasNext;
}

void TLoadExcelData::RethrowReadFailure() {
    if (m_readFailure) std::rethrow_exception(std::exchange(m_readFailure, nullptr));
}

void TLoadExcelData::OpenSheet() {
    m_reader = excel::SheetReader::Open(FileName);
    RowEnd = m_reader->RowCount() + 1;
    while (FetchNext()) {
        const int row = m_next.index + 1;
        if (row == HeaderRow) m_header = m_next.cells;
        if (row >= FirstDataRow) break;
    }
    RethrowReadFailure(); // damage before the first data row: the workbook cannot be opened
    m_row = FirstDataRow - 1;
    // Reading the sheet (unpacking, parsing, making the cells' texts) costs about as much as
    // writing the rows: the two overlap.
    if (m_hasNext)
        m_rows = std::make_unique<ReadAhead<excel::SheetRow>>(
            [reader = m_reader.get()](excel::SheetRow& row) { return reader->NextRow(row); }, kRowsReadAhead,
            kBatchesReadAhead);
}

bool TLoadExcelData::NextRow() {
    m_rowsEnded = !NextSheetRow();
    return !m_rowsEnded;
}

void TLoadExcelData::ProtocolLine(const QString& line) {
    if (m_rowsEnded) m_resultLines << line;
    else ReportProtocolLine(line);
}

bool TLoadExcelData::NextSheetRow() {
    if (Cancelled()) return false;
    // Rows behind the last one the sheet holds are not visited, whatever its declared range.
    if (m_row + 1 >= RowEnd) return false;
    if (!m_hasNext) {
        RethrowReadFailure();
        return false;
    }
    ++m_row;
    while (m_hasNext && m_next.index + 1 < m_row)
        FetchNext();
    if (m_hasNext && m_next.index + 1 == m_row) {
        m_cells.swap(m_next.cells);
        FetchNext();
    } else {
        RethrowReadFailure();
        m_cells.clear(); // a blank row inside the sheet
    }
    return true;
}

const excel::SheetCell& TLoadExcelData::CellAt(int column) const {
    if (column < 1 || std::size_t(column) > m_cells.size()) return kEmptyCell;
    return m_cells[std::size_t(column) - 1];
}

QString TLoadExcelData::CellText(int column) const {
    return TrimmedCellText(CellAt(column));
}

QString TLoadExcelData::HeaderText(int column) const {
    if (column < 1 || std::size_t(column) > m_header.size()) return QString();
    return m_header[std::size_t(column) - 1].text;
}

void TLoadExcelData::SkipRow(const QString& reason) {
    ReportProtocolLine(QStringLiteral("Строка %1 пропущена: ").arg(m_row) + reason);
}

void TLoadExcelData::CellLine(int column, const QString& reason, bool skipped) {
    // The "c" of "cтолбец" is a Latin letter, as the protocol has always written it.
    ReportProtocolLine(QStringLiteral("Строка %1%2, cтолбец \"")
                           .arg(m_row)
                           .arg(skipped ? QStringLiteral(" пропущена") : QString()) +
                       EchoedValue(HeaderText(column)) + QStringLiteral("\": ") + reason);
}

void TLoadExcelData::RowWarning(const QString& text) {
    ReportProtocolLine(QStringLiteral("Строка %1: ").arg(m_row) + text);
}

void TLoadExcelData::SetCountNoun(const PluralNoun& noun) {
    m_countNoun = noun;
    ReportRange(FirstDataRow, std::max(FirstDataRow, RowEnd));
    ShowProgress(0);
}

void TLoadExcelData::ShowProgress(int loaded) {
    // The dialog shows the progress a few times a second: a row written a moment after the last
    // report waits for the next one, or for the end of the run.
    m_loadedCount = loaded;
    if (loaded > 0 && m_lastProgress.isValid() && m_lastProgress.elapsed() < kProgressIntervalMs) return;
    ReportLoaded();
}

void TLoadExcelData::ShowProgressReached() {
    if (m_loadedCount != m_shownCount) ReportLoaded();
}

void TLoadExcelData::ReportLoaded() {
    m_lastProgress.start();
    m_shownCount = m_loadedCount;
    ReportProgress(FirstDataRow + m_loadedCount,
                   QStringLiteral("Всего загружено: %1").arg(m_loadedCount) + m_countNoun.of(m_loadedCount));
}

TExcelRowWrite::TExcelRowWrite(db::Connection& connection, bool beginNow) : m_connection(connection) {
    if (beginNow) Begin();
}

TExcelRowWrite::~TExcelRowWrite() {
    // The savepoint rolls itself back as it goes.
    if (!m_done) RunUndos();
}

void TExcelRowWrite::Begin() {
    if (!m_savepoint) m_savepoint.emplace(m_connection);
}

void TExcelRowWrite::RunUndos() {
    for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo)
        (*undo)();
    m_undo.clear();
}

void TExcelRowWrite::Commit() {
    if (m_savepoint) m_savepoint->release();
    m_undo.clear();
    m_done = true;
}

void TExcelRowWrite::Undo() {
    RunUndos();
    if (m_savepoint) m_savepoint->rollback();
    m_done = true;
}

// --- reading cell values --------------------------------------------------------------------

QString TrimmedCellText(const excel::SheetCell& cell) {
    const QString& text = cell.text;
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

namespace {

// A number cell as it is; a text by `parse`; anything else is bad.
CellValue<double> ReadCellNumberBy(const excel::SheetCell& cell,
                                   std::optional<double> (*parse)(QStringView text)) {
    using State = CellValue<double>::State;
    switch (cell.kind) {
    case excel::CellKind::Empty:
        return {};
    case excel::CellKind::Number:
        return {State::Value, cell.number};
    case excel::CellKind::Text: {
        const QString text = TrimmedCellText(cell);
        if (text.isEmpty()) return {};
        if (const auto value = parse(text)) return {State::Value, *value};
        return {State::Bad, 0};
    }
    default:
        return {State::Bad, 0};
    }
}

} // namespace

CellValue<double> ReadCellNumber(const excel::SheetCell& cell) {
    return ReadCellNumberBy(cell, [](QStringView text) { return ParseFloatText(text); });
}

CellValue<qint64> ReadCellInteger(const excel::SheetCell& cell) {
    using State = CellValue<qint64>::State;
    const CellValue<double> number = ReadCellNumber(cell);
    if (!number.hasValue()) return {number.isBad() ? State::Bad : State::Empty, 0};
    const double v = number.value;
    if (v != std::trunc(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return {State::Bad, 0};
    return {State::Value, qint64(v)};
}

CellValue<double> ReadCellLeadingNumber(const excel::SheetCell& cell) {
    return ReadCellNumberBy(cell, [](QStringView text) { return ParseListNumber(text); });
}

CellValue<double> ReadCellLeadingInteger(const excel::SheetCell& cell) {
    CellValue<double> value =
        ReadCellNumberBy(cell, [](QStringView text) { return ParseListWholeNumber(text); });
    value.value = std::trunc(value.value); // a number cell's fraction goes as a text's does
    return value;
}

namespace {

// A date cell read with the given reading of its text.
CellValue<double> ReadCellDateBy(const excel::SheetCell& cell, std::optional<double> (*readText)(QStringView)) {
    using State = CellValue<double>::State;
    switch (cell.kind) {
    case excel::CellKind::Empty:
        return {};
    case excel::CellKind::Number:
    case excel::CellKind::Date:
        // A date is a day: the time of day a cell may carry is dropped, as a text's is.
        if (cell.number >= 1 && cell.number < kPastLastDay) return {State::Value, std::floor(cell.number)};
        return {State::Bad, 0};
    case excel::CellKind::Text: {
        const QString text = TrimmedCellText(cell);
        if (text.isEmpty()) return {};
        if (const auto days = readText(text)) return {State::Value, *days};
        return {State::Bad, 0};
    }
    default:
        return {State::Bad, 0};
    }
}

} // namespace

CellValue<double> ReadCellDate(const excel::SheetCell& cell) {
    return ReadCellDateBy(cell, ParseCellDateText);
}

CellValue<double> ReadCellLeadingDate(const excel::SheetCell& cell) {
    return ReadCellDateBy(cell, ParseLeadingDateText);
}
