#include "common/exchange/MapService.h"

#include "common/core/FloatFormat.h"
#include "common/core/ListCodeTables.h"
#include "common/core/Rounding.h"
#include "common/db/Statement.h"

#include <QFile>
#include <QDir>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

#include <cmath>
#include <stdexcept>

namespace {

// The service's cost units: roubles, thousands and millions of roubles (no billions, unlike the
// valuation lists).
constexpr UnitFactor kCostUnits[] = {{"383", 1}, {"384", 1000}, {"385", 1000000}};

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

int skipBlanks(const QString& text, int at) {
    while (at < text.size() && isBlank(text.at(at)))
        ++at;
    return at;
}

// Where the value of key begins: behind the first "KEY" that is followed by a colon; -1 when
// the reply has none.
int valueStart(const QString& reply, const QString& key) {
    const QString quoted = u'"' + key + u'"';
    for (int from = 0;;) {
        const int p = reply.indexOf(quoted, from);
        if (p < 0) return -1;
        const int colon = skipBlanks(reply, p + quoted.size());
        if (colon < reply.size() && reply.at(colon) == u':') return skipBlanks(reply, colon + 1);
        from = p + 1; // the key's text stands as a value here, not as a key
    }
}

// A quoted text from the character behind its opening quote to the closing quote that no
// backslash escapes (or the end of the reply), its escapes read.
QString quotedText(const QString& reply, int at) {
    QString value;
    for (; at < reply.size(); ++at) {
        const QChar c = reply.at(at);
        if (c == u'"') break;
        if (c != u'\\' || at + 1 >= reply.size()) {
            value += c;
            continue;
        }
        const QChar e = reply.at(++at);
        switch (e.unicode()) {
        case u'n':
        case u'r':
        case u't':
            value += u' ';
            break;
        case u'b':
        case u'f':
            break;
        case u'u': {
            bool ok = false;
            const uint code = reply.mid(at + 1, 4).toUInt(&ok, 16);
            if (ok && reply.mid(at + 1, 4).size() == 4) {
                value += QChar(char16_t(code));
                at += 4;
            } else {
                value += QStringLiteral("\\u");
            }
            break;
        }
        default: // \" \\ \/ and anything else: the character itself
            value += e;
        }
    }
    return value;
}

// A bare value: up to the next comma, closing bracket or line end.
QString bareText(const QString& reply, int at) {
    int end = at;
    while (end < reply.size()) {
        const QChar c = reply.at(end);
        if (c == u',' || c == u'}' || c == u']' || c == u'\r' || c == u'\n') break;
        ++end;
    }
    return reply.mid(at, end - at);
}

} // namespace

QString ReadReplyValue(const QString& reply, const QString& key, ReplyValueKind kind) {
    const int q = valueStart(reply, key);
    if (q < 0 || q >= reply.size()) return {};
    if (reply.mid(q, 4).compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return {};
    Q_UNUSED(kind); // a number in quotes and a text without them are both read as they stand
    QString value = reply.at(q) == u'"' ? quotedText(reply, q + 1) : bareText(reply, q);
    value = value.trimmed();
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    if (value == QStringLiteral("неопр")) return {};
    return value;
}

std::optional<double> ReadReplyNumber(const QString& reply, const QString& key) {
    const QString text = ReadReplyValue(reply, key, ReplyValueKind::Number);
    if (text.isEmpty()) return std::nullopt;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = c.toDouble(text, &ok);
    if (!ok) {
        // A decimal comma, as the user's own numbers have it.
        const std::optional<double> typed = ParseFloatText(text);
        if (!typed) return std::nullopt;
        value = *typed;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> ReadReplyArea(const QString& reply) {
    const std::optional<double> value = ReadReplyNumber(reply, QStringLiteral("AREA_VALUE"));
    const QString unit = ReadReplyValue(reply, QStringLiteral("AREA_UNIT"), ReplyValueKind::Text);
    const std::optional<double> factor = FindUnitFactor(AreaUnits(), QStringView(unit));
    if (!value || !factor) return std::nullopt;
    return RoundHalfEven(*value * *factor, 2);
}

std::optional<double> ReadReplyCost(const QString& reply) {
    const std::optional<double> value = ReadReplyNumber(reply, QStringLiteral("CAD_COST"));
    const QString unit = ReadReplyValue(reply, QStringLiteral("CAD_UNIT"), ReplyValueKind::Text);
    const std::optional<double> factor = FindUnitFactor(kCostUnits, QStringView(unit));
    if (!value || !factor) return std::nullopt;
    // Roubles stay as the service gives them.
    return *factor == 1 ? *value : RoundHalfEven(*value * *factor, 2);
}

QString ServiceAddress::Joined() const {
    QStringList parts;
    for (const QString* part : {&district, &city, &locality, &street, &house})
        if (!part->isEmpty()) parts << *part;
    return parts.join(QStringLiteral(", "));
}

ServiceAddress ReadReplyAddress(const QString& reply) {
    const auto text = [&reply](const char* key) {
        return ReadReplyValue(reply, QLatin1String(key), ReplyValueKind::Text).trimmed();
    };
    // A kind and a name; the kind of a place, locality or street is an abbreviation ("г").
    const auto part = [&](const char* kindKey, const char* nameKey, bool dotted) {
        QString kind = text(kindKey);
        if (dotted && !kind.isEmpty()) kind += u'.';
        const QString name = text(nameKey);
        if (kind.isEmpty()) return name;
        return name.isEmpty() ? kind : kind + u' ' + name;
    };
    ServiceAddress address;
    address.district = part("DISTRICT_TYPE", "OBJECT_DISTRICT", false);
    address.city = part("PLACE_TYPE", "OBJECT_PLACE", true);
    address.locality = part("LOCALITY_TYPE", "OBJECT_LOCALITY", true);
    address.street = part("STREET_TYPE", "OBJECT_STREET", true);

    struct HousePart {
        const char* key;
        const char* prefix;
    };
    constexpr HousePart kHouse[] = {{"OBJECT_HOUSE", "д. "},
                                    {"OBJECT_BUILDING", "кор. "},
                                    {"OBJECT_STRUCTURE", "стр. "},
                                    {"OBJECT_APARTMENT", "кв. "}};
    QStringList house;
    for (const HousePart& h : kHouse) {
        const QString value = text(h.key);
        if (value.isEmpty()) continue;
        // A long value is a description of its own, not a number to prefix.
        house << (value.size() < 10 ? QString::fromUtf8(h.prefix) + value : value);
    }
    address.house = house.join(QStringLiteral(", "));
    return address;
}

QString ServiceNumberText(double value) {
    return FormatFloat(QString(), value);
}

QString ReadRequestFormat(const QString& folder, const QString& fileName) {
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("Не удается открыть файл \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString())
                .toStdString());
    QString first = QString::fromUtf8(file.readLine(64 * 1024));
    if (first.startsWith(QChar(0xFEFF))) first.remove(0, 1);
    first = first.trimmed();
    if (first.isEmpty())
        throw std::runtime_error(QStringLiteral("В файле \"%1\" отсутствует адрес сервиса Росреестра, предоставляющего "
                                                "информацию по интересующему участку!!!")
                                     .arg(fileName)
                                     .toStdString());
    return first;
}

QUrl ServiceRequestUrl(const QString& format, const QString& cadastralNo) {
    QString address;
    int numbers = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            address += c;
            continue;
        }
        const QChar next = i + 1 < format.size() ? format.at(i + 1) : QChar();
        if (next == u'%') {
            address += u'%';
        } else if (next == u's' && numbers++ == 0) {
            address += QString::fromLatin1(QUrl::toPercentEncoding(cadastralNo.trimmed()));
        } else {
            return {};
        }
        ++i;
    }
    if (numbers != 1) return {};
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

QString BadRequestFormatText(const QString& format) {
    return QStringLiteral("Адрес сервиса Росреестра \"%1\" должен содержать одно \"%s\" на месте кадастрового "
                          "номера.")
        .arg(format);
}

void WriteServiceValues(db::Connection& connection, const QString& table, qint64 id,
                        const std::vector<ServiceAssignment>& values) {
    if (values.empty()) return;
    QStringList sets;
    for (const ServiceAssignment& value : values)
        sets << QStringLiteral("[%1] = ?").arg(value.first);
    db::Statement st(connection,
                     QStringLiteral("UPDATE [%1] SET %2 WHERE ID = ?").arg(table, sets.join(QStringLiteral(", "))));
    int index = 1;
    for (const ServiceAssignment& value : values)
        st.bind(index++, value.second);
    st.bind(index, id);
    st.exec();
}

// --- request ---------------------------------------------------------------------------------

const QString MapServiceRequest::UserAgent = QStringLiteral("Netscape/3.0 (compatible; Library)");

MapServiceRequest::MapServiceRequest(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

MapServiceRequest::~MapServiceRequest() {
    Abort();
}

void MapServiceRequest::Start(const QUrl& url, const QString& failureText) {
    Abort();
    m_failureText = failureText;
    m_tooLong = false;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    request.setTransferTimeout(TimeoutMs);
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (reply != m_reply || received <= MaxReplyBytes) return;
        m_tooLong = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == m_reply) Finish();
    });
}

void MapServiceRequest::Abort() {
    QNetworkReply* reply = m_reply;
    if (!reply) return;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void MapServiceRequest::Finish() {
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_tooLong) return Fail(QStringLiteral("Ответ сервиса слишком велик."));
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        return Fail(QStringLiteral("Сервис не ответил за %1 с.").arg(TimeoutMs / 1000.0, 0, 'g', 3));
    if (status == 0 && reply->error() != QNetworkReply::NoError) return Fail(reply->errorString());
    if (status != 200) return Fail({});
    Q_EMIT Replied(QString::fromUtf8(reply->readAll()));
}

void MapServiceRequest::Fail(const QString& reason) {
    Q_EMIT Failed(reason.isEmpty() ? m_failureText : m_failureText + QStringLiteral("\r\n") + reason);
}
