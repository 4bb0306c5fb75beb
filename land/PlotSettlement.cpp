#include "land/PlotSettlement.h"

#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/xml/XMLBinding.h"
#include "common/xml/XMLDocument.h"
#include "land/Function.h"
#include "land/PlotLoadRules.h"

#include <cstring>
#include <exception>
#include <iterator>

namespace {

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

} // namespace

namespace {

// The element behind a document handle: the address parts are read straight from it, since every
// plot of a list has an address and this is the import's busiest read.
class AddressElement : public TXMLNode {
public:
    explicit AddressElement(const TXMLNode& node) : TXMLNode(node) {}
    pugi::xml_node Element() const { return IsNull() ? pugi::xml_node() : Resolved(); }
};

// An attribute by its local name (namespace declarations are none).
const char* AttributeByLocalName(pugi::xml_node node, const char* name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* attribute = a.name();
        if (std::strncmp(attribute, "xmlns", 5) == 0 && (attribute[5] == 0 || attribute[5] == ':')) continue;
        if (XMLNameMatches(attribute, name)) return a.value();
    }
    return nullptr;
}

// The text of a leaf element; empty when it holds anything but text.
QString LeafText(pugi::xml_node node) {
    if (*node.value()) return node.first_child() ? QString() : QString::fromUtf8(node.value());
    const pugi::xml_node first = node.first_child();
    if (first && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata) &&
        !first.next_sibling())
        return QString::fromUtf8(first.value());
    return {};
}

// What a plot's address gives, read in one pass over its children.
struct AddressReading {
    QString kladr;
    QString note;
    QString other;
    QString text;
};

AddressReading ReadAddress(const TXMLNode& address) {
    const pugi::xml_node element = AddressElement(address).Element();
    pugi::xml_node parts[std::size(kAddressParts)];
    pugi::xml_node kladr, note, other;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const char* name = XMLLocalName(child.name());
        if (!kladr && std::strcmp(name, "KLADR") == 0)
            kladr = child;
        else if (!note && std::strcmp(name, "Note") == 0)
            note = child;
        else if (!other && std::strcmp(name, "Other") == 0)
            other = child;
        else
            for (std::size_t i = 0; i < std::size(kAddressParts); ++i)
                if (!parts[i] && std::strcmp(name, kAddressParts[i].tag) == 0) {
                    parts[i] = child;
                    break;
                }
    }
    AddressReading reading;
    for (std::size_t i = 0; i < std::size(kAddressParts); ++i) {
        if (!parts[i]) continue;
        const char* type = AttributeByLocalName(parts[i], "Type");
        const char* value = AttributeByLocalName(parts[i], kAddressParts[i].valueAttribute);
        if (!type || !value) continue;
        AppendAddressPart(reading.text, AddressPartText(QString::fromUtf8(type), QString::fromUtf8(value),
                                                        kAddressParts[i].blankOnly));
    }
    if (kladr) reading.kladr = LeafText(kladr);
    if (note) reading.note = LeafText(note);
    if (other) reading.other = LeafText(other);
    return reading;
}

} // namespace

QString ComposePlotAddress(const TXMLNode& address) {
    return ReadAddress(address).text;
}

TPlotSettlements::TPlotSettlements(db::Connection& connection, Classifier classifier, int placeholderMO,
                                   int placeholderPosel)
    : connection_(connection), classifier_(std::move(classifier)), placeholderMO_(placeholderMO),
      placeholderPosel_(placeholderPosel) {
    db::Statement rows(connection_, QStringLiteral("SELECT ID, KLADR FROM Posels ORDER BY ID"));
    while (rows.step())
        if (!rows.isNull(1) && !posels_.contains(rows.columnText(1)))
            posels_.insert(rows.columnText(1), rows.columnInt(0));
}

bool TPlotSettlements::InRegion(const QString& code) const {
    return classifier_.tree && classifier_.tree->Contains(code);
}

int TPlotSettlements::Create(const QString& code) {
    connection_.execute(QStringLiteral("INSERT INTO Posels (KLADR, MOsID) VALUES (?, ?)"),
                        {code, placeholderMO_});
    const int id = int(connection_.lastInsertId());
    posels_.insert(code, id);
    return id;
}

int TPlotSettlements::FindOrCreate(const QString& code) {
    if (InRegion(code)) return Create(code);
    const auto alt = classifier_.altNames.constFind(code);
    if (alt == classifier_.altNames.constEnd()) return -1;
    const QString& newCode = *alt;
    if (newCode.size() != kKLADRLength) return -1;
    if (const auto found = posels_.constFind(newCode); found != posels_.constEnd()) return *found;
    if (InRegion(newCode)) return Create(newCode);
    return -1;
}

bool TPlotSettlements::UsePlaceholder(PlotRow& row, const QString& number, Reason reason, const QString& code,
                                      const Protocol& protocol) {
    if (placeholderPosel_ == -1)
        placeholderPosel_ = GetUnspecifiedPosel(connection_, placeholderMO_, classifier_.regionCode);
    if (placeholderPosel_ == -1) {
        protocol(SettlementErrorLine(number));
        return false;
    }
    if (reason == Reason::Invalid)
        protocol(QStringLiteral("Участок ") + number +
                 QStringLiteral(" -> неверный KLADR населенного пункта (") + code + u')');
    else
        protocol(QStringLiteral("Участок ") + number +
                 QStringLiteral(" -> отсутствует KLADR населенного пункта"));
    row.poselsId = placeholderPosel_;
    return true;
}

bool TPlotSettlements::Apply(const TXMLNode& plot, PlotRow& row, const QString& number,
                             const Protocol& protocol) {
    const TXMLNode location = plot.FindChildNode("Location");
    if (location.IsNull()) {
        protocol(QStringLiteral("Участок ") + number +
                 QStringLiteral(" -> Отсутствует элемент \"Location\""));
        return true;
    }
    const TXMLNode address = location.FindChildNode("Address");
    if (address.IsNull()) return true;

    const AddressReading reading = ReadAddress(address);
    const QString code = ActualKLADRCode(reading.kladr);
    if (code.isEmpty()) {
        if (!UsePlaceholder(row, number, Reason::Missing, code, protocol)) return false;
    } else if (code.size() != kKLADRLength) {
        if (!UsePlaceholder(row, number, Reason::Invalid, code, protocol)) return false;
    } else if (const auto found = posels_.constFind(code); found != posels_.constEnd()) {
        row.poselsId = *found;
    } else {
        int id = -1;
        try {
            id = FindOrCreate(code);
        } catch (const std::exception&) {
            protocol(SettlementErrorLine(number));
        }
        if (id != -1)
            row.poselsId = id;
        else if (!UsePlaceholder(row, number, Reason::Invalid, code, protocol))
            return false;
    }

    row.address = TextOrNull(CutToColumn(reading.text));
    row.elaboration = TextOrNull(CutToColumn(reading.note));
    row.other = TextOrNull(CutToColumn(reading.other));
    return true;
}
