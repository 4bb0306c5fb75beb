/*
 * Turns a plot's address XML into the settlement id and address texts of its row, in two stages.
 * ReadPlotLocation takes what is needed out of the document without touching the database and
 * returns a reading that owns its texts. Apply then finds or creates the settlement on the
 * connection and moves the texts into the row. When the code gives no settlement, UsePlaceholder
 * supplies a shared one, whose id is kept from plot to plot.
 */
#include "land/PlotSettlement.h"

#include "common/core/EchoedValue.h"
#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/xml/XMLElement.h"
#include "land/FunctionData.h"
#include "land/PlotLoadRules.h"

#include <array>
#include <exception>
#include <iterator>
#include <utility>

namespace {

// A code of any other length is reported as invalid without a lookup.
constexpr int kKLADRLength = 13;

QString SettlementErrorLine(const QString& number) {
    return QStringLiteral("!!! Участок ") + number +
           QStringLiteral(" -> ошибка при добавлении населенного пункта");
}

struct AddressPartSource {
    const char* tag;
    const char* valueAttribute;
    bool blankOnly;
};

// The parts of an address text, in their order.
constexpr AddressPartSource kAddressParts[] = {
    {"District", "Name", true}, {"City", "Name", false},    {"Locality", "Name", false},
    {"Street", "Name", false},  {"Level1", "Value", false}, {"Level2", "Value", false},
    {"Level3", "Value", false},
};

// What a plot's address gives, read in one pass over its children; texts in UTF-8, alive as long
// as the document.
struct AddressReading {
    // The three views point into the document, so they must be copied before it goes; only the
    // composed text owns its bytes.
    XMLTextView kladr;
    XMLTextView note;
    XMLTextView other;
    QByteArray text;
};

AddressReading ReadAddress(const XMLElement& address) {
    // The three single texts take places 0 to 2 and the address parts follow, so kAddressParts[i]
    // is found at children[i + 3]. Adding another single text means changing that offset
    // everywhere.
    static constexpr std::array<const char*, std::size(kAddressParts) + 3> kTags = [] {
        std::array<const char*, std::size(kAddressParts) + 3> tags{"KLADR", "Note", "Other"};
        for (std::size_t i = 0; i < std::size(kAddressParts); ++i)
            tags[i + 3] = kAddressParts[i].tag;
        return tags;
    }();
    const auto children = address.Children(kTags);
    AddressReading reading;
    reading.text.reserve(128);
    for (std::size_t i = 0; i < std::size(kAddressParts); ++i) {
        const XMLElement& part = children[i + 3];
        if (!part) continue;
        const auto type = part.Attribute("Type");
        const auto value = part.Attribute(kAddressParts[i].valueAttribute);
        // A part lacking either attribute is left out whole: a City with a Type but no Name adds
        // nothing.
        if (type && value) AppendAddressPart(reading.text, *type, *value, kAddressParts[i].blankOnly);
    }
    // Read errors leave a text empty.
    const auto textOf = [](const XMLElement& element) {
        return element ? element.Text().value_or(XMLTextView()) : XMLTextView();
    };
    reading.kladr = textOf(children[0]);
    reading.note = textOf(children[1]);
    reading.other = textOf(children[2]);
    return reading;
}

// A text cut to its column and copied out of its document; null when empty.
PlotValue CutTextOrNull(const XMLTextView& text) {
    return PlotValue::TextOrNull(text.CutTo(kPlotTextColumnSize).Utf8().toByteArray());
}

} // namespace

QString ComposePlotAddress(const TXMLNode& address) {
    return QString::fromUtf8(ReadAddress(XMLElement::Of(address)).text);
}

TPlotSettlements::TPlotSettlements(db::Connection& connection, Classifier classifier, int placeholderMO,
                                   int placeholderPosel)
    : m_connection(connection), m_finder(connection, std::move(classifier), placeholderMO),
      m_placeholderMO(placeholderMO), m_placeholderPosel(placeholderPosel) {}

// Gives the row the placeholder settlement and reports why. The id is fetched at most once with
// success, since it stays in the member for later plots; false means that there is still none, and
// the row is then untouched.
bool TPlotSettlements::UsePlaceholder(PlotRow& row, const QString& number, Reason reason, const QString& code,
                                      const Protocol& protocol) {
    if (m_placeholderPosel == -1)
        m_placeholderPosel =
            GetUnspecifiedPosel(m_connection, m_placeholderMO, m_finder.classifier().regionCode);
    if (m_placeholderPosel == -1) {
        protocol(SettlementErrorLine(number));
        return false;
    }
    if (reason == Reason::Invalid)
        protocol(QStringLiteral("Участок ") + number +
                 QStringLiteral(" -> неверный KLADR населенного пункта (") + EchoedValue(code) + u')');
    else
        protocol(QStringLiteral("Участок ") + number +
                 QStringLiteral(" -> отсутствует KLADR населенного пункта"));
    row.poselsId = PlotValue::Integer(m_placeholderPosel);
    return true;
}

TLocationReading ReadPlotLocation(const XMLElement& location) {
    TLocationReading reading;
    // The two flags let Apply tell a missing Location, which it reports, from a missing Address,
    // which it passes over silently.
    if (!location) return reading;
    reading.hasLocation = true;
    const XMLElement address = location.Child("Address");
    if (!address) return reading;
    reading.hasAddress = true;
    const AddressReading parts = ReadAddress(address);
    reading.code = ActualKLADRCode(parts.kladr.ToString());
    // The address text is the row's own; it is copied, cut to its column.
    reading.address =
        PlotValue::TextOrNull(XMLTextView(parts.text).CutTo(kPlotTextColumnSize).Utf8().toByteArray());
    reading.elaboration = CutTextOrNull(parts.note);
    reading.other = CutTextOrNull(parts.other);
    return reading;
}

// The settlement is decided before any text is moved, so a false result leaves the row as it was.
// Without a Location or an Address the result is true and an existing row keeps its stored values.
bool TPlotSettlements::Apply(TLocationReading&& location, PlotRow& row, const QString& number,
                             const Protocol& protocol) {
    if (!location.hasLocation) {
        protocol(QStringLiteral("Участок ") + number +
                 QStringLiteral(" -> Отсутствует элемент \"Location\""));
        return true;
    }
    if (!location.hasAddress) return true;

    const QString& code = location.code;
    if (code.isEmpty()) {
        if (!UsePlaceholder(row, number, Reason::Missing, code, protocol)) return false;
    } else if (code.size() != kKLADRLength) {
        if (!UsePlaceholder(row, number, Reason::Invalid, code, protocol)) return false;
    } else if (const auto found = m_finder.Find(code)) {
        row.poselsId = PlotValue::Integer(*found);
    } else {
        int id = -1;
        // Noted before the attempt, because afterwards a closed transaction could not be told from
        // one that was never open.
        const bool inTransaction = m_connection.inTransaction();
        try {
            if (const auto settlement = m_finder.FindOrCreate(code)) id = settlement->id;
        } catch (const std::exception&) {
            // A failure that rolled the whole transaction back is not the settlement's alone.
            if (inTransaction && !m_connection.inTransaction()) throw;
            protocol(SettlementErrorLine(number));
        }
        // Still -1 both when the classifier gave no settlement and when creation threw, so a
        // failed creation logs its error line and then goes on to the placeholder.
        if (id != -1)
            row.poselsId = PlotValue::Integer(id);
        else if (!UsePlaceholder(row, number, Reason::Invalid, code, protocol))
            return false;
    }
    // A null value is moved as well, so an Address without a Note clears the stored elaboration.
    row.address = std::move(location.address);
    row.elaboration = std::move(location.elaboration);
    row.other = std::move(location.other);
    return true;
}
