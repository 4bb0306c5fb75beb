#pragma once

#include <QString>

#include <stdexcept>

namespace excel {

// A workbook that cannot be written; the message is written for the user.
class ExcelError : public std::runtime_error {
public:
    explicit ExcelError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace excel
