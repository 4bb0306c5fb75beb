#pragma once

// Workbooks written with libxlsxwriter for the Excel import tests of both programs.
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <xlsxwriter.h>

#include <variant>
#include <vector>

// A cell to write: nothing, a text, a number, a date or a date with a time of day (a number cell
// formatted as one), a boolean.
using XCell = std::variant<std::monostate, QString, double, QDate, bool, QDateTime>;
using XRow = std::vector<XCell>;

inline XCell T(const char* text) {
    return QString::fromUtf8(text);
}

// Writes sheet 1 of an .xlsx; rows[i] goes to sheet row i + 1.
inline bool WriteWorkbook(const QString& path, const std::vector<XRow>& rows) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm");
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(c);
            const XCell& cell = rows[r][c];
            if (const auto* text = std::get_if<QString>(&cell))
                worksheet_write_string(sheet, row, col, text->toUtf8().constData(), nullptr);
            else if (const auto* number = std::get_if<double>(&cell))
                worksheet_write_number(sheet, row, col, *number, nullptr);
            else if (const auto* date = std::get_if<QDate>(&cell)) {
                lxw_datetime dt{date->year(), date->month(), date->day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, col, &dt, dateFormat);
            } else if (const auto* at = std::get_if<QDateTime>(&cell)) {
                const QDate day = at->date();
                const QTime time = at->time();
                lxw_datetime dt{day.year(), day.month(), day.day(), time.hour(), time.minute(), double(time.second())};
                worksheet_write_datetime(sheet, row, col, &dt, dateTimeFormat);
            } else if (const auto* flag = std::get_if<bool>(&cell))
                worksheet_write_boolean(sheet, row, col, *flag, nullptr);
        }
    return workbook_close(book) == LXW_NO_ERROR;
}

const XCell E; // an empty cell
