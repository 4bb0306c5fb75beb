#pragma once

#include <QString>

#include <stdexcept>

namespace excel {

// A workbook that cannot be written; the message is written for the user.
class ExcelError : public std::runtime_error {
public:
    explicit ExcelError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A workbook that cannot be read: a lock file, a file held by another program, a format we do not
// read, or damaged content. The message is one Russian sentence a user can act on, without the
// file's name (the caller names the file in its protocol line).
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace excel
