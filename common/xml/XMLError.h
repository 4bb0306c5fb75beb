#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one failure of the XML document layer: a file that cannot be read or
// parsed, a value that does not convert, an index outside a list. Readers
// catch it and show or log Message().
class EXMLDocError : public std::exception {
public:
    explicit EXMLDocError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
