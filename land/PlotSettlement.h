#pragma once

#include "common/exchange/SettlementFinder.h"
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

    using Classifier = TSettlementFinder::Classifier;

    // Reads the project's settlements on `connection`. placeholderPosel: the region's placeholder
    // settlement, -1 while there is none yet (it is created on first need).
    TPlotSettlements(db::Connection& connection, Classifier classifier, int placeholderMO,
                     int placeholderPosel);

    // Fills PoselsID, Address, Elaboration and Other of the row from what the plot's "Location"
    // gave, whose texts it takes. False when the plot cannot be given a settlement and must not be
    // loaded.
    bool Apply(TLocationReading&& location, PlotRow& row, const QString& number, const Protocol& protocol);

private:
    enum class Reason { Missing, Invalid };

    bool UsePlaceholder(PlotRow& row, const QString& number, Reason reason, const QString& code,
                        const Protocol& protocol);

    db::Connection& m_connection;
    TSettlementFinder m_finder;
    int m_placeholderMO;
    int m_placeholderPosel;
};

// The address text of an "Address" element: district, city, locality, street and the three
// levels, each when it has both of its attributes.
QString ComposePlotAddress(const TXMLNode& address);
