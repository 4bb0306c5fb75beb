#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace db {
class Connection;
}

// The public cadastral map service: what both programs ask it for one cadastral number and how
// they read its reply. The reply is a text in which each value stands behind its key as
// "KEY":value (texts in double quotes, numbers plain); nothing of it reaches the database
// unchecked: numbers are read as numbers, texts are bound.

enum class ReplyValueKind {
    Text,   // a quoted text (a bare value is taken as it stands)
    Number, // a plain number (a quoted one is read as well)
};

// The value behind "KEY": in the reply, trimmed, with escaped and "&quot;" quotes made plain.
// Empty when the key is absent, its value is null or the service says "неопр" (undetermined).
QString ReadReplyValue(const QString& reply, const QString& key, ReplyValueKind kind);

// A number of the reply; none when it is absent, empty, or not a number.
std::optional<double> ReadReplyNumber(const QString& reply, const QString& key);

// "AREA_VALUE" in square metres by its unit "AREA_UNIT" (an OKEI code), rounded to two decimals;
// none for a unit outside the table or a value that is not a number.
std::optional<double> ReadReplyArea(const QString& reply);

// "CAD_COST" in roubles by its unit "CAD_UNIT": roubles as read, thousands and millions
// multiplied and rounded to two decimals; none for any other unit.
std::optional<double> ReadReplyCost(const QString& reply);

// The address parts of the reply: kind and name of district, city, locality and street ("г."
// with its dot), and the house with building, structure and flat, each with its short prefix.
struct ServiceAddress {
    QString district;
    QString city;
    QString locality;
    QString street;
    QString house;

    // The parts that are not empty, joined with ", ".
    QString Joined() const;
};
ServiceAddress ReadReplyAddress(const QString& reply);

// A number of the service as the user reads it (decimal comma, no grouping); the same text the
// dataset's fields give for a stored number, so that equal values compare equal.
QString ServiceNumberText(double value);

// The request format: the first line of the file `fileName` in `folder`. Throws
// std::runtime_error with the message for the user when the file cannot be read or holds no
// address.
QString ReadRequestFormat(const QString& folder, const QString& fileName = QStringLiteral("URL.txt"));

// The address of the request: the format with its one "%s" replaced by the cadastral number,
// URL-encoded, and "%%" by "%" (so "%%20" is an encoded blank). Invalid (empty) when the format
// does not hold exactly one "%s", holds another "%" sequence, or does not make a valid address.
QUrl ServiceRequestUrl(const QString& format, const QString& cadastralNo);
// The message for a format ServiceRequestUrl refuses.
QString BadRequestFormatText(const QString& format);

// One value written back to a row: its column (from the caller's fixed list) and its value,
// texts already cut to the column's width.
using ServiceAssignment = std::pair<QString, QVariant>;

// Writes the values to the row `id` of `table` in one statement with bound values; nothing when
// there is none. `table` and the columns are the caller's own names, never a reply's text.
void WriteServiceValues(db::Connection& connection, const QString& table, qint64 id,
                        const std::vector<ServiceAssignment>& values);

// One GET of the map service at a time, asynchronous, with a transfer timeout. A new Start()
// or Abort() drops the request before it without a signal.
class MapServiceRequest : public QObject {
    Q_OBJECT
public:
    explicit MapServiceRequest(QObject* parent = nullptr);
    ~MapServiceRequest() override;

    // failureText starts the message of a failure ("Ошибка при получении информации по участку:
    // " and the number).
    void Start(const QUrl& url, const QString& failureText);
    void Abort();
    bool IsRunning() const { return !m_reply.isNull(); }

    // Milliseconds without data after which the request fails.
    int TimeoutMs = 30000;
    // A reply longer than this is refused.
    qint64 MaxReplyBytes = 4 * 1024 * 1024;

    static const QString UserAgent;

Q_SIGNALS:
    void Replied(const QString& text);
    void Failed(const QString& message);

private:
    void Finish();
    void Fail(const QString& reason);

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_failureText;
    bool m_tooLong = false;
};
