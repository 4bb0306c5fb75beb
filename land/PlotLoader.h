#pragma once

#include "land/PlotRow.h"
#include "land/PlotSettlement.h"

#include "common/core/CadastralNo.h"
#include "common/exchange/ExistingNumbers.h"
#include "common/db/Statement.h"

#include <QHash>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class TXMLNode;
class XMLElement;
class XMLTextView;
namespace db {
class Connection;
}

// What one "Parcel" element of a valuation list gives, read without the database, so that the
// list's reading thread does it while the writer writes the plots before: the column values the
// element sets, the protocol notes in their order, and where the reading stopped. Its texts are
// its own, so the element's document can be freed in the reading thread, where it was made.
struct TPlotReading {
    struct Note {
        QString text;
        bool skip = false; // the plot is skipped with it
    };

    QString written;                       // the number as the document gives it
    std::optional<CadastralNumber> number; // none: no cadastral number
    // The number in messages: as written, quoted short; the loader puts the normal form in its
    // place when the plot updates a listed row.
    QString shown;
    // With a number, the values of a new row: its normal number and the number as written; block,
    // name, use kind, area, cost and cost per square metre are always set; the use texts only with
    // a "Utilization", the inner numbers only with "InnerCadastralNumbers": a row listed for the
    // number keeps its stored values otherwise.
    PlotRow values;
    bool hasUtilization = false;
    bool hasInner = false;
    TLocationReading location;
    std::vector<Note> notes;     // up to the settlement, a skip last
    std::vector<Note> costNotes; // after the settlement
    std::exception_ptr failure;  // a refusal after the notes (a text longer than its column)
};

// Reads plots for TPlotLoader. Made on the import's connection, which it reads the column widths
// and use kinds from; Read then needs no connection and may run in any thread, also while the
// connection writes in another.
class TPlotReader {
public:
    explicit TPlotReader(db::Connection& connection);

    TPlotReading Read(const TXMLNode& plot) const;

    // The declared width of a text column of Parcels, -1 when it has none.
    int ColumnWidth(const char* column) const;
    [[noreturn]] static void RefuseLongText(const char* column, int width);

private:
    // A text written whole to a column: one longer than the column's declared width is refused
    // with a database error, as the database would refuse it (the plot is skipped with it).
    QByteArray WholeText(const char* column, const XMLTextView& text) const;
    void ReadCategory(const XMLElement& category, TPlotReading& plot) const;
    bool ReadArea(const XMLElement& area, TPlotReading& plot, double& squareMetres) const;
    void ReadUtilization(const XMLElement& utilization, TPlotReading& plot) const;
    void ReadCost(const XMLElement& cost, double squareMetres, TPlotReading& plot) const;

    QHash<int, int> m_useKindOfCategory;   // category id -> ID of its use kind numbered 0
    QHash<QByteArray, int> m_columnWidths; // declared width of the text columns, by name
};

// Loads one plot read by TPlotReader into Parcels: chooses between updating the row listed for
// its number and appending a new one, applies what the element gave (settlement included), and
// writes the row, each plot by a statement of its own (a statement that appends several rows
// needs a statement journal, which the engine writes to a temporary file once it passes its
// threshold; at a million plots that took half the load's time). Warnings and skips go to the
// protocol.
class TPlotLoader {
public:
    using Protocol = std::function<void(const QString&)>;

    TPlotLoader(db::Connection& connection, const TPlotReader& reader, TExistingNumbers& existing,
                TPlotSettlements& settlements, Protocol protocol);

    enum class Outcome { Posted, Skipped };

    // A plot with a number; its values are taken, or written from where they are. Throws on an
    // error of the plot's steps (its reading's failure, or the database refusing its row,
    // included); nothing of the plot is written then (a settlement created on the way stays).
    Outcome LoadPlot(TPlotReading& plot);

    // Starts loading the texts a plot's values hold, for a plot that comes soon, which another
    // thread made and whose cache holds it.
    static void PrefetchTexts(const TPlotReading& plot);

    // The line of a plot left out, and why.
    static QString SkippedLine(const TPlotReading& plot, const QString& why) {
        return QStringLiteral("!!! Участок ") + plot.shown + QStringLiteral(" пропущен: ") + why;
    }
    // The line of a plot skipped for error, after LoadPlot.
    void ReportFailure(const TPlotReading& plot, const std::exception& error);

    // The plots written so far.
    int Loaded() const { return m_loaded; }

private:
    // The stored values of the row listed for the plot's number; none for a new plot.
    std::optional<PlotRow> StoredRow(const TPlotReading& plot);
    // Puts the values the plot was read with over those of its stored row (a column the document
    // leaves out keeps its stored value); the settlement's columns come after.
    static void PutOver(TPlotReading& plot, PlotRow& row);
    void Post(const PlotRow& row, const CadastralNumber& number);
    void Update(const PlotRow& row);
    void Insert(const PlotRow& row, const CadastralNumber& number);
    void Line(const QString& line) { m_protocol(line); }
    void Report(const TPlotReading& plot, const TPlotReading::Note& note) {
        Line(QStringLiteral("Участок ") + plot.shown +
             (note.skip ? QStringLiteral(" пропущен: ") : QStringLiteral(" -> ")) + note.text);
    }

    db::Connection& m_connection;
    TExistingNumbers& m_existing;
    TPlotSettlements& m_settlements;
    Protocol m_protocol;
    db::Statement m_select;
    db::Statement m_update;
    db::Statement m_insert;
    const int m_cadastralNo2Width; // -1: none declared
    int m_loaded = 0;
};

// The use kind of a plot whose category is unknown.
inline constexpr int kUnknownCategoryUseKind = 60;
