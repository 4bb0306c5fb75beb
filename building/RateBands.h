#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace db {
class Connection;
class Statement;
} // namespace db

// The property tax rate of one functional group in one municipality is kept as text: one rate in
// percent for every object ("0,5"), or a scale whose bands are chosen by the object's cadastral
// cost ("КС: 0,1-300000; 0,3-1000000; 0,5") or by its area ("ПЛ: 0,2-500; 0,4"). A band applies
// from the previous band's bound inclusive up to its own bound exclusive; the last band has no
// upper bound unless one is written. Numbers may use a comma or a point.

// A rate text split into its bands, as the text reads; nothing is checked here.
class TRates {
public:
    TRates() = default;
    ~TRates() = default;

    // One band per line: a rate, or a rate, a hyphen and an upper bound.
    QStringList Bands;
    // "Cost" after the prefix "КС", "Area" after "ПЛ", empty without a prefix.
    QString Field;

    void SetText(const QString& text);
    // The same bands with each decimal comma left as typed, so that a message quotes a number as
    // the user wrote it.
    void SetTypedText(const QString& text);
    // The band's rate and, when it has one, its bound (the bound is left as it was otherwise).
    // False when there is no such band.
    bool GetBand(int index, QString& rate, QString& bound) const;

private:
    void read(const QString& source, bool commaAsPoint);
};

// A rate text that cannot be spread: a rate or bound that is not a plain number, several bands
// without the prefix that says what they test, or a band without a bound before the last one.
class RateTextError : public std::runtime_error {
public:
    explicit RateTextError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Why the text cannot be spread, or the empty text when it can. An empty or blank text is the
// rate 0. rateDecimals, when given (a text being entered), also refuses a rate with more decimals
// than the project's rates have, as every other rate is refused; a bound may have any.
QString CheckRateText(const QString& text, std::optional<int> rateDecimals = std::nullopt);

// One UPDATE of the objects of a settlement and group; the values are bound, never written into
// the text.
struct RateStatement {
    QString sql;
    QVariantList params;
    bool operator==(const RateStatement&) const = default;
};

// Both texts of a rate row read into the statements that spread them, the current rate's bands
// first, then the planned rate's, each in band order. The settlement code and group are bound
// as given. Throws RateTextError for a text that CheckRateText refuses (nothing is written then).
std::vector<RateStatement> RateBandStatements(const QString& kladr, int group, const QString& rate,
                                              const QString& newRate);

// The statements of a rate row as one UPDATE of the settlement's objects of the group, with the
// effect of running them in order: each rate is set by a CASE of its bands from the last to the
// first (where bands overlap, the later one wins, as its statement would run later), and an object
// that no band reaches keeps its rate. The settlement code is bound as ?1 and the group as ?2.
// One statement reads each object of the pair once, not once per band, and is undone as a whole
// when the database refuses it. A text not given (nullopt) leaves its column as it is; at least
// one must be given. Throws RateTextError as RateBandStatements does.
RateStatement RateRowStatement(const QString& kladr, int group, const std::optional<QString>& rate,
                               const std::optional<QString>& newRate);

// A rate text in the one form the rates tab shows: every decimal separator a comma. Reading a
// text treats a comma and a point alike, so this changes nothing that spreading does.
QString RateTextWithComma(const QString& text);

// Runs the statements of a rate row, keeping each shape of statement prepared, so that spreading
// over many settlements prepares a handful of statements instead of one per band and settlement.
class RateBandWriter {
public:
    explicit RateBandWriter(db::Connection& connection);
    ~RateBandWriter();

    // Runs them in order and gives the number of object rates they changed; an SQL error passes
    // to the caller with the earlier ones in effect.
    int Run(const std::vector<RateStatement>& statements);
    int Run(const RateStatement& statement);

private:
    db::Connection& m_connection;
    std::map<QString, std::unique_ptr<db::Statement>> m_prepared;
};

// Writes the rates a rate row gives into Buildings.Rate and Buildings.NewRate for the objects of
// one settlement and group. Throws RateTextError before writing anything when a text is refused;
// an SQL error passes to the caller with the earlier statements in effect.
void ApplyRateBands(db::Connection& connection, const QString& kladr, int group, const QString& rate,
                    const QString& newRate);
