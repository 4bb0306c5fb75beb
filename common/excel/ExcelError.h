#pragma once

#include <QString>

#include <stdexcept>

namespace excel {

// A workbook that cannot be written; the message is written for the user.
class ExcelError : public std::runtime_error {
public:
    explicit ExcelError(const QString& message) : std::runtime_error(message.toStdString()) {}

    // A cell that names a style the sheet's layout does not have.
    static ExcelError UnknownStyle(int style) {
        return ExcelError(QStringLiteral("Ошибка записи книги Excel: у ячейки неизвестный стиль %1").arg(style));
    }
};

// A workbook that cannot be read: a lock file, a file held by another program, a format we do not
// read, or damaged content. The message is one Russian sentence a user can act on, without the
// file's name (the caller names the file in its protocol line).
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }

    // The causes both readers give.
    static ReadError Damaged(const QString& what) {
        return ReadError(QStringLiteral("Книга Excel повреждена: ") + what);
    }
    static ReadError NotWorkbook() {
        return ReadError(QStringLiteral("Файл не является книгой Excel (.xls или .xlsx)"));
    }
    static ReadError NotDataSheet() {
        return ReadError(QStringLiteral("Первый лист книги Excel не является листом с данными (это диаграмма или "
                                        "лист макросов)"));
    }
    static ReadError PasswordProtected() {
        return ReadError(QStringLiteral("Книга Excel защищена паролем: снимите пароль и сохраните книгу заново"));
    }
    static ReadError CannotOpen(const QString& detail) {
        return ReadError(QStringLiteral("Файл не удается открыть (он занят другой программой или нет права на "
                                        "чтение): ") + detail);
    }
};

} // namespace excel
