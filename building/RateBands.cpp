#include "building/RateBands.h"

#include "common/core/EditFormat.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Blanks, line breaks and every other character up to the blank, at both ends.
QString trimControls(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

// Lines as a text list reads them: CR, LF or CR LF end a line; a final break adds no line.
QStringList splitLines(const QString& text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            line += c;
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        lines << line;
        line.clear();
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

// Digits with at most one decimal point; no sign, blank, exponent or group separator.
std::optional<double> plainNumber(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!plain.match(text).hasMatch()) return std::nullopt;
    return text.toDouble();
}

struct Band {
    double rate = 0;
    std::optional<double> lower; // no column condition when absent
    std::optional<double> upper;
};

// The bands of one text and the column they test ("" for a single band).
struct Scale {
    QString column;
    std::vector<Band> bands;
};

QString quoted(const QString& text) {
    return QStringLiteral("«") + text + QStringLiteral("»");
}

[[noreturn]] void refuse(const QString& text, const QString& why) {
    throw RateTextError(QStringLiteral("Ставка налога ") + quoted(text) + QStringLiteral(" задана неправильно: ") + why +
                        QStringLiteral(".\r\nПример правильной записи: КС: 0,1-300000; 0,3-1000000; 0,5"));
}

// part as typed, with a decimal comma or point.
double number(const QString& whole, const QString& part) {
    QString plain = part;
    const std::optional<double> value = plainNumber(plain.replace(u',', u'.'));
    if (!value)
        refuse(whole, quoted(part) + QStringLiteral(" не число (ставки и границы пишутся цифрами, без пробелов, "
                                                    "с одной запятой)"));
    return *value;
}

// A rate with more decimals than the project shows would be shown rounded beside a levy worked
// out from all of them. Trailing zeros change no figure ("0,100" is 0,1), so they are not counted.
void checkRateDecimals(const QString& whole, const QString& rate, std::optional<int> decimals) {
    if (!decimals || SignificantDecimals(rate) <= *decimals) return;
    refuse(whole, QStringLiteral("у ставки ") + quoted(rate) +
                      QStringLiteral(" больше знаков после запятой, чем %1 (столько задано в настройке проекта "
                                     "«Ставки налогов»)")
                          .arg(*decimals));
}

// planned: a cost scale tests the planned cost. rateDecimals: see CheckRateText.
Scale readScale(const QString& text, bool planned, std::optional<int> rateDecimals = std::nullopt) {
    TRates rates;
    rates.SetTypedText(trimControls(text));
    Scale scale;
    const bool banded = rates.Bands.size() > 1;
    if (banded) {
        if (rates.Field.isEmpty())
            refuse(text, QStringLiteral("у шкалы из нескольких ставок нет признака «КС: » (по кадастровой стоимости) "
                                        "или «ПЛ: » (по площади)"));
        scale.column = rates.Field == QStringLiteral("Cost") && planned ? QStringLiteral("NewCost") : rates.Field;
    }
    std::optional<double> lower = 0.0;
    for (int i = 0; i < rates.Bands.size(); ++i) {
        QString rate, bound;
        rates.GetBand(i, rate, bound);
        // "-0,5" reads as no rate up to the bound 0,5: a user who wrote it meant a negative rate.
        if (rate.isEmpty() && rates.Bands.at(i).contains(u'-'))
            refuse(text, QStringLiteral("перед «-» нет ставки (ставка не может быть отрицательной)"));
        Band band;
        band.rate = rate.isEmpty() ? 0.0 : number(text, rate);
        checkRateDecimals(text, rate, rateDecimals);
        const std::optional<double> upper = bound.isEmpty() ? std::nullopt : std::optional(number(text, bound));
        if (banded) {
            if (!lower)
                refuse(text, QStringLiteral("у ставки ") + QString::number(i) +
                                 QStringLiteral(" шкалы нет верхней границы, хотя за ней идут другие ставки"));
            band.lower = lower;
            band.upper = upper;
        }
        lower = upper;
        scale.bands.push_back(band);
    }
    return scale;
}

void appendStatements(std::vector<RateStatement>& out, const Scale& scale, const char* target, const QString& kladr,
                      int group) {
    for (const Band& band : scale.bands) {
        RateStatement st;
        st.sql = QStringLiteral(" UPDATE Buildings SET ") + QLatin1String(target) +
                 QStringLiteral("=? WHERE KLADR = ? AND VRIsNo = ?");
        st.params = {band.rate, kladr, group};
        if (band.lower) {
            st.sql += QStringLiteral(" AND ") + scale.column + QStringLiteral(">=?");
            st.params << *band.lower;
        }
        if (band.upper && band.lower) {
            st.sql += QStringLiteral(" AND ") + scale.column + QStringLiteral("<?");
            st.params << *band.upper;
        }
        out.push_back(st);
    }
}

// The value as the next numbered parameter.
QString parameter(QVariantList& params, const QVariant& value) {
    params << value;
    return QStringLiteral("?") + QString::number(params.size());
}

// The value a scale gives the target column: the rate of a single band, or the rate of the last
// band whose condition holds, else the column's own value.
QString rateExpression(const Scale& scale, const char* target, QVariantList& params) {
    if (scale.bands.size() == 1 && !scale.bands.front().lower) return parameter(params, scale.bands.front().rate);
    QString sql = QStringLiteral("CASE");
    for (auto band = scale.bands.rbegin(); band != scale.bands.rend(); ++band) {
        sql += QStringLiteral(" WHEN ") + scale.column + QStringLiteral(">=") + parameter(params, *band->lower);
        if (band->upper) sql += QStringLiteral(" AND ") + scale.column + u'<' + parameter(params, *band->upper);
        sql += QStringLiteral(" THEN ") + parameter(params, band->rate);
    }
    return sql + QStringLiteral(" ELSE ") + QLatin1String(target) + QStringLiteral(" END");
}

} // namespace

void TRates::SetText(const QString& source) {
    read(source, true);
}

void TRates::SetTypedText(const QString& source) {
    read(source, false);
}

void TRates::read(const QString& source, bool commaAsPoint) {
    QString text = source;
    if (!text.isEmpty()) {
        // Only the capital Cyrillic prefixes count; the character after them goes unseen.
        if (text.startsWith(QStringLiteral("КС"))) {
            Field = QStringLiteral("Cost");
            text.remove(0, 3);
        }
        if (text.startsWith(QStringLiteral("ПЛ"))) {
            Field = QStringLiteral("Area");
            text.remove(0, 3);
        }
    }
    if (commaAsPoint) text.replace(u',', u'.');
    text.replace(u';', u'\n');
    text = trimControls(text);
    if (text.isEmpty()) text = QStringLiteral(" ");
    Bands = splitLines(text);
}

bool TRates::GetBand(int index, QString& rate, QString& bound) const {
    if (index < 0 || index >= Bands.size()) return false;
    const QString& band = Bands.at(index);
    const qsizetype hyphen = band.indexOf(u'-');
    if (hyphen < 0) {
        rate = trimControls(band);
        return true;
    }
    bound = trimControls(band.mid(hyphen + 1, 40));
    rate = trimControls(band.left(hyphen));
    return true;
}

RateTextError::RateTextError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString CheckRateText(const QString& text, std::optional<int> rateDecimals) {
    try {
        readScale(text, false, rateDecimals);
    } catch (const RateTextError& e) {
        return e.message();
    }
    return {};
}

std::vector<RateStatement> RateBandStatements(const QString& kladr, int group, const QString& rate,
                                              const QString& newRate) {
    // Both texts are read before anything is built, so a refused planned text writes no current rate.
    const Scale current = readScale(rate, false);
    const Scale planned = readScale(newRate, true);
    std::vector<RateStatement> statements;
    appendStatements(statements, current, "Rate", kladr, group);
    appendStatements(statements, planned, "NewRate", kladr, group);
    return statements;
}

RateStatement RateRowStatement(const QString& kladr, int group, const std::optional<QString>& rate,
                               const std::optional<QString>& newRate) {
    const std::optional<Scale> current = rate ? std::optional(readScale(*rate, false)) : std::nullopt;
    const std::optional<Scale> planned = newRate ? std::optional(readScale(*newRate, true)) : std::nullopt;
    if (!current && !planned) throw std::invalid_argument("a rate row statement writes at least one rate");
    RateStatement st;
    st.params = {kladr, group};
    QStringList sets;
    if (current) sets << QStringLiteral("Rate=") + rateExpression(*current, "Rate", st.params);
    if (planned) sets << QStringLiteral("NewRate=") + rateExpression(*planned, "NewRate", st.params);
    st.sql = QStringLiteral(" UPDATE Buildings SET ") + sets.join(QStringLiteral(", ")) +
             QStringLiteral(" WHERE KLADR = ?1 AND VRIsNo = ?2");
    return st;
}

QString RateTextWithComma(const QString& text) {
    QString kept = text;
    return kept.replace(u'.', u',');
}

RateBandWriter::RateBandWriter(db::Connection& connection) : m_connection(connection) {}

RateBandWriter::~RateBandWriter() = default;

int RateBandWriter::Run(const std::vector<RateStatement>& statements) {
    int changed = 0;
    for (const RateStatement& st : statements)
        changed += Run(st);
    return changed;
}

int RateBandWriter::Run(const RateStatement& statement) {
    std::unique_ptr<db::Statement>& prepared = m_prepared[statement.sql];
    if (!prepared) prepared = std::make_unique<db::Statement>(m_connection, statement.sql);
    prepared->reset();
    prepared->bindAll(statement.params);
    return prepared->exec();
}

void ApplyRateBands(db::Connection& connection, const QString& kladr, int group, const QString& rate,
                    const QString& newRate) {
    RateBandWriter(connection).Run(RateBandStatements(kladr, group, rate, newRate));
}
