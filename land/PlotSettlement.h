#pragma once

#include "common/kladr/KladrTree.h"
#include "land/PlotRow.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class TXMLNode;
class XMLElement;
namespace db {
class Connection;
}

// What a plot's "Location" gives, read without the database (so in the list's reading thread).
// Its texts are its own: the element's document may go before it.
struct TLocationReading {
    bool hasLocation = false; // the plot has a "Location"
    bool hasAddress = false;  // ... with an "Address"
    QString code;             // its settlement's KLADR code as ActualKLADRCode gives it
    PlotValue address;        // the address text, cut to its column; null when empty
    PlotValue elaboration;    // "Note", cut to its column; null when empty
    PlotValue other;          // "Other", cut to its column; null when empty
};

// Reads a plot's "Location" (a null element: the plot has none).
TLocationReading ReadPlotLocation(const XMLElement& location);

// The settlement and address of a plot from its "Location": the settlement is found among the
// project's settlements by its KLADR code, created under the placeholder municipality when the
// region's classifier knows the code (directly or through the old-to-new code pairs), and the
// region's placeholder settlement takes the plots whose code is missing or unknown.
class TPlotSettlements {
public:
    using Protocol = std::function<void(const QString&)>;

    // What the import reads of the address classifier, taken when it starts.
    struct Classifier {
        QString regionCode;                    // the project's two-digit region
        std::shared_ptr<const KladrTree> tree; // the region's codes (may be null: none known)
        QHash<QString, QString> altNames;      // old code -> new code
    };

    // Reads the project's settlements on `connection`. placeholderPosel: the region's placeholder
    // settlement, -1 while there is none yet (it is created on first need).
    TPlotSettlements(db::Connection& connection, Classifier classifier, int placeholderMO,
                     int placeholderPosel);

    // Fills PoselsID, Address, Elaboration and Other of the row from what the plot's "Location"
    // gave. False when the plot cannot be given a settlement and must not be loaded.
    bool Apply(const TLocationReading& location, PlotRow& row, const QString& number, const Protocol& protocol);

    int PlaceholderPosel() const { return placeholderPosel_; }

private:
    enum class Reason { Missing, Invalid };

    // The settlement of a 13-character code: found, created, or none (-1) when the code is unknown.
    int FindOrCreate(const QString& code);
    int Create(const QString& code);
    bool InRegion(const QString& code) const;
    bool UsePlaceholder(PlotRow& row, const QString& number, Reason reason, const QString& code,
                        const Protocol& protocol);

    db::Connection& connection_;
    Classifier classifier_;
    int placeholderMO_;
    int placeholderPosel_;
    QHash<QString, int> posels_; // KLADR -> ID, the first row of a code
};

// The address text of an "Address" element: district, city, locality, street and the three
// levels, each when it has both of its attributes.
QString ComposePlotAddress(const TXMLNode& address);
