#pragma once

#include "land/PlotRow.h"
#include "land/PlotSettlement.h"

#include "common/core/CadastralNo.h"
#include "common/exchange/ExistingNumbers.h"
#include "common/db/Statement.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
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
    // With a number: its normal form and the number as written, as a new row stores them.
    QByteArray normal;
    QByteArray writtenUtf8;
    // Block, name, use kind, area, cost and cost per square metre are always set; the use texts
    // only with a "Utilization", the inner numbers only with "InnerCadastralNumbers": a row
    // listed for the number keeps its stored values otherwise.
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

    QHash<int, int> useKindOfCategory_;   // category id -> ID of its use kind numbered 0
    QHash<QByteArray, int> columnWidths_; // declared width of the text columns, by name
};

// Loads one plot read by TPlotReader into Parcels: chooses between updating the row listed for
// its number and appending a new one, applies what the element gave (settlement included), and
// writes the row. Warnings and skips go to the protocol.
//
// New rows wait in a short queue and are written when it fills, each by a statement of its own
// (see kBatch), so a new plot may wait for the plots after it. While plots wait, the protocol's lines are
// held, so that a line about a waiting plot the database refuses still follows that plot's own
// lines and precedes the next plot's, as if each plot were written alone. Every line of the
// caller's about a plot goes through Line() for that reason; Flush() before a commit.
class TPlotLoader {
public:
    using Protocol = std::function<void(const QString&)>;

    TPlotLoader(db::Connection& connection, const TPlotReader& reader, TExistingNumbers& existing,
                TPlotSettlements& settlements, Protocol protocol);

    enum class Outcome { Posted, Skipped };

    // A plot with a number; its values are taken. Throws on an error of the plot's steps (its
    // reading's failure included); nothing of the plot is written then (a settlement created on
    // the way stays). Posted: written, or waiting to be written with the plots after it.
    Outcome LoadPlot(TPlotReading& plot);

    // Writes the waiting plots; a plot the database refuses is left out alone, with its line.
    // Throws when the failure took the transaction with it (a full disk, an I/O error): the file
    // ends then. Gives the held lines to the protocol.
    void Flush();
    // Gives the held lines to the protocol and forgets the waiting plots, for a file that ends
    // without them (its transaction is rolled back).
    void Abandon();

    // A protocol line, held while plots wait.
    void Line(const QString& line);
    // The line of a plot skipped for error (the plot being loaded, by PlotNumber()).
    void ReportFailure(const std::exception& error);

    // The plots posted so far less those the database refused when they were written.
    int Loaded() const { return loaded_; }

    // The plot's number in messages: the normalised number while the plot updates a listed row,
    // the number as written when it makes a new row.
    const QString& PlotNumber() const { return number_; }

private:
    // New rows waiting to be written. Each is written by a statement of its own: a statement that
    // appends several rows needs a statement journal, which the engine writes to a temporary file
    // once it passes its threshold; at a million plots that took half the load's time.
    static constexpr std::size_t kBatch = 16;
    struct Waiting {
        PlotRow row;
        CadastralNumber number;
        QString written;        // the number in messages
        qsizetype linesEnd = 0; // the held lines up to the plot's own last one
    };

    PlotRow ChooseRow(const TPlotReading& plot);
    void Post(PlotRow& row, const CadastralNumber& number);
    void Append(PlotRow& row, const CadastralNumber& number);
    bool Holds(const CadastralNumber& number) const;
    // Inserts the waiting plot `index`; the error when refused.
    std::optional<QString> Insert(std::size_t index);
    static QString SkippedLine(const QString& number, const QString& reason);
    void Report(const TPlotReading::Note& note) {
        Line(QStringLiteral("Участок ") + number_ +
             (note.skip ? QStringLiteral(" пропущен: ") : QStringLiteral(" -> ")) + note.text);
    }

    db::Connection& connection_;
    const TPlotReader& reader_;
    TExistingNumbers& existing_;
    TPlotSettlements& settlements_;
    Protocol protocol_;
    Protocol held_; // protocol_ through Line(), for the settlements
    db::Statement select_;
    db::Statement update_;
    db::Statement insert_;
    std::array<Waiting, kBatch> waiting_;
    std::size_t waitingCount_ = 0;
    QStringList heldLines_;
    QString number_;
    int loaded_ = 0;
};

// The use kind of a plot whose category is unknown.
inline constexpr int kUnknownCategoryUseKind = 60;
