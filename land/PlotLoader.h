#pragma once

#include "land/PlotRow.h"
#include "land/PlotSettlement.h"

#include "common/core/CadastralNo.h"
#include "common/db/Statement.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class TXMLNode;
class XMLElement;
class XMLTextView;
namespace db {
class Connection;
}

// The project's plots that an import may update: normalised cadastral number -> row id, for the
// rows without an export date. Built once per import run and extended with every inserted plot,
// so a plot found in two files of one run is inserted by the first and updated by the second.
// Rows are listed by the four numbers of their normal number; a stored number that is not in its
// normal form "%02d:%02d:%07d:%04d" is never the normal form of a plot, so it is not listed.
class TExistingParcels {
public:
    // Reads the plots of the project database whose DateSaveXML is empty or before 2 January 1900.
    static TExistingParcels Read(db::Connection& connection);

    std::optional<qint64> Find(const CadastralNumber& number) const;
    // A number already listed keeps its first row.
    void Add(const CadastralNumber& number, qint64 id);
    int Count() const { return int(ids_.size()); }

private:
    QHash<quint64, qint64> ids_;
};

// The normal form of a cadastral number, "%02d:%02d:%07d:%04d", as FormatCadastralNo writes it.
QByteArray NormalCadastralNoText(const CadastralNumber& number);

// A number read by ReadListCadastralNo as one integer, ordered as its four numbers are.
quint64 CadastralNoKey(const CadastralNumber& number);

// Loads one "Parcel" element of a valuation list into Parcels: chooses between updating the row
// listed for its number and appending a new one, fills the columns from the element, and writes
// the row with one statement. Warnings and skips go to the protocol.
class TPlotLoader {
public:
    using Protocol = std::function<void(const QString&)>;

    TPlotLoader(db::Connection& connection, TExistingParcels& existing, TPlotSettlements& settlements,
                Protocol protocol);

    enum class Outcome { Posted, Skipped };

    // `written`: the number as the document gives it; `number`: what it reads. Throws on an error
    // of the plot's steps; nothing of the plot is written then (a settlement created on the way
    // stays).
    Outcome LoadPlot(const TXMLNode& plot, const QString& written, const CadastralNumber& number);

    // The plot's number in messages: the normalised number while the plot updates a listed row,
    // the number as written when it makes a new row.
    const QString& PlotNumber() const { return number_; }

private:
    PlotRow ChooseRow(const QString& written, const CadastralNumber& number);
    bool ReadArea(const XMLElement& area, PlotRow& row, double& squareMetres);
    void ReadCategory(const XMLElement& category, PlotRow& row);
    void ReadUtilization(const XMLElement& utilization, PlotRow& row);
    void ReadCost(const XMLElement& cost, double squareMetres, PlotRow& row);
    // A text written whole to a column: one longer than the column's declared width is refused
    // with a database error, as the database would refuse it (the plot is skipped with it).
    QByteArray WholeText(const char* column, const XMLTextView& text) const;
    // The declared width of a text column of Parcels, -1 when it has none.
    int ColumnWidth(const char* column) const;
    [[noreturn]] static void RefuseLongText(const char* column, int width);
    void Post(PlotRow& row, const CadastralNumber& number);
    void Warn(const QString& text) {
        protocol_(QStringLiteral("Участок ") + number_ + QStringLiteral(" -> ") + text);
    }
    void Skip(const QString& text) {
        protocol_(QStringLiteral("Участок ") + number_ + QStringLiteral(" пропущен: ") + text);
    }

    db::Connection& connection_;
    TExistingParcels& existing_;
    TPlotSettlements& settlements_;
    Protocol protocol_;
    QHash<int, int> useKindOfCategory_;   // category id -> ID of its use kind numbered 0
    QHash<QByteArray, int> columnWidths_; // declared width of the text columns, by name
    db::Statement select_;
    db::Statement insert_;
    db::Statement update_;
    QString number_;
};

// The use kind of a plot whose category is unknown.
inline constexpr int kUnknownCategoryUseKind = 60;
