#include "land/PlotSettlement.h"

#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/xml/XMLBinding.h"
#include "land/Function.h"
#include "land/PlotLoadRules.h"

#include <exception>

namespace {

constexpr int kKLADRLength = 13;

// The text of a child element; empty when it is absent or cannot be read.
QString ChildTextOrEmpty(const TXMLNode& parent, const char* tag) {
    try {
        const TXMLNode child = parent.FindChildNode(tag);
        return child.IsNull() ? QString() : child.Text();
    } catch (const std::exception&) {
        return {};
    }
}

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

QString ComposePlotAddress(const TXMLNode& address) {
    QString text;
    for (const AddressPartSource& source : kAddressParts) {
        const TXMLNode part = address.FindChildNode(source.tag);
        if (part.IsNull() || !part.HasAttribute("Type") || !part.HasAttribute(source.valueAttribute))
            continue;
        AppendAddressPart(text, AddressPartText(part.AttributeText("Type"),
                                                part.AttributeText(source.valueAttribute), source.blankOnly));
    }
    return text;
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

    const QString code = ActualKLADRCode(ChildTextOrEmpty(address, "KLADR"));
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

    row.address = TextOrNull(CutToColumn(ComposePlotAddress(address)));
    row.elaboration = TextOrNull(CutToColumn(ChildTextOrEmpty(address, "Note")));
    row.other = TextOrNull(CutToColumn(ChildTextOrEmpty(address, "Other")));
    return true;
}
