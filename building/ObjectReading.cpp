#include "building/ObjectReading.h"

#include "common/core/CadastralNo.h"
#include "common/core/Kladr.h"
#include "common/core/ListCodeTables.h"
#include "common/core/ListNumber.h"
#include "common/xml/XMLBinding.h"
#include "common/xml/XMLElement.h"
#include "common/xml/XMLError.h"
#include "common/xml/XMLValue.h"

#include <QVarLengthArray>

#include <array>

namespace {

struct KindRow {
    const char* list;
    int objectTypeId;
};

// The lists of "Objects" by kind (1 to 5) and the object type each kind is stored as.
constexpr KindRow kKinds[] = {
    {"Buildings", 3}, {"Constructions", 5}, {"Uncompleteds", 8}, {"Flats", 4}, {"CarParkingSpaces", 9},
};

bool IsKind(int kind, std::initializer_list<ObjectKind> kinds) {
    for (const ObjectKind k : kinds)
        if (int(k) == kind) return true;
    return false;
}

// Widths of the texts that are built of parts: a part that would make them reach the width is
// left out.
constexpr int kWallWidth = 150;
constexpr int kKeyParametersWidth = 150;
constexpr int kFlatFloorsWidth = 40;
// Parent numbers kept at most.
constexpr int kParentNumbers = 4;

QString TextOf(const XMLElement& element) {
    return element ? element.RequireText().ToString() : QString();
}

QString ChildText(const XMLElement& parent, const char* tag) {
    return parent ? TextOf(parent.Child(tag)) : QString();
}

QString AttributeText(const XMLElement& element, const char* name) {
    const auto value = element ? element.Attribute(name) : std::nullopt;
    return value ? value->ToString() : QString();
}

// A whole number as the document model reads one (blanks around, sign, digits); anything else
// fails as the model fails.
int WholeNumber(const XMLTextView& text) {
    return XMLInteger::FromRaw(text.Utf8().toByteArray().constData());
}

// Drops the ", " behind the last part of a joined text.
void DropLastSeparator(QString& text) {
    if (text.endsWith(QStringLiteral(", "))) text.chop(2);
}

// The element that holds a kind's construction details: the object itself, or for a flat and a
// parking place the building it lies in.
XMLElement DetailsOf(int kind, const XMLElement& object) {
    if (IsKind(kind, {ObjectKind::Flat, ObjectKind::CarParkingSpace})) return object.Child("ParentOKS");
    return object;
}

QString ObjectLine(const DB_DATA& values, const QString& text) {
    return QStringLiteral("Объект ") + values.CadastralNo + text;
}

void ReadCadastralBlock(const XMLElement& object, DB_DATA& values) {
    const QString block = ChildText(object, "CadastralBlock");
    if (ParseCadastralBlock(block)) values.CadastralBlock = block;
}

void ReadParentNumbers(int kind, const XMLElement& object, DB_DATA& values) {
    if (!IsKind(kind, {ObjectKind::Building, ObjectKind::Construction, ObjectKind::Uncompleted})) return;
    const XMLElement parents = object.Child("ParentCadastralNumbers");
    if (!parents) return;
    int taken = 0;
    for (XMLElement item = parents.FirstChild(); item && taken < kParentNumbers; item = item.NextSibling()) {
        const QString number = TextOf(item);
        if (!ParseCadastralNo(number)) continue;
        values.ParentCadastralNo += number + QStringLiteral(", ");
        ++taken;
    }
    DropLastSeparator(values.ParentCadastralNo);
}

void ReadName(int kind, const XMLElement& object, DB_DATA& values) {
    if (IsKind(kind, {ObjectKind::Building, ObjectKind::Construction}))
        values.BuildingName = ChildText(object, "Name");
}

void ReadAssignation(int kind, const XMLElement& object, DB_DATA& values) {
    if (kind == int(ObjectKind::Building)) {
        const XMLElement assignation = object.Child("AssignationBuilding");
        const XMLTextView code = assignation ? assignation.RequireText() : XMLTextView();
        const char* text = FindCodeTextUtf8(BuildingAssignations(), code.Utf8());
        values.Assignation = text ? QString::fromUtf8(text) : code.ToString();
    } else if (IsKind(kind, {ObjectKind::Construction, ObjectKind::Uncompleted})) {
        values.Assignation = ChildText(object, "AssignationName");
    }
}

// A code outside the table keeps its place as the code itself, and the protocol says so.
void ReadWalls(int kind, const XMLElement& details, TObjectReading& reading) {
    if (!IsKind(kind, {ObjectKind::Building, ObjectKind::Flat, ObjectKind::CarParkingSpace}) || !details) return;
    const XMLElement materials = details.Child("ElementsConstruct");
    if (!materials) return;
    QString& wall = reading.values->Wall;
    for (XMLElement item = materials.FirstChild(); item; item = item.NextSibling()) {
        const auto code = item.Attribute("Wall");
        if (!code) continue;
        const char* known = FindCodeTextUtf8(WallMaterials(), code->Utf8());
        if (!known)
            reading.notes << ObjectLine(*reading.values, QStringLiteral(": неизвестный код материала стен (") +
                                                            code->ToString() + u')');
        const QString name = known ? QString::fromUtf8(known) : code->ToString();
        if (wall.size() + name.size() + 2 < kWallWidth) wall += name + QStringLiteral(", ");
    }
    DropLastSeparator(wall);
}

void ReadYears(int kind, const XMLElement& details, DB_DATA& values) {
    if (kind == int(ObjectKind::Uncompleted) || !details) return;
    const XMLElement years = details.Child("ExploitationChar");
    if (!years) return;
    if (const auto built = years.Attribute("YearBuilt")) values.YearBuilt = WholeNumber(*built);
    if (const auto used = years.Attribute("YearUsed")) values.YearUsed = WholeNumber(*used);
}

void ReadFloors(int kind, const XMLElement& details, DB_DATA& values) {
    if (kind == int(ObjectKind::Uncompleted) || !details) return;
    const XMLElement floors = details.Child("Floors");
    if (!floors) return;
    if (const auto above = floors.Attribute("Floors")) values.Floors = above->ToString();
    if (const auto below = floors.Attribute("UndergroundFloors")) values.UndergroundFloors = below->ToString();
}

void ReadCadastralNoOKS(int kind, const XMLElement& details, DB_DATA& values) {
    if (!IsKind(kind, {ObjectKind::Flat, ObjectKind::CarParkingSpace}) || !details) return;
    const QString number = ChildText(details, "CadastralNumberOKS");
    if (ParseCadastralNo(number)) values.CadastralNoOKS = number;
}

void ReadKeyParameters(int kind, const XMLElement& object, DB_DATA& values) {
    if (!IsKind(kind, {ObjectKind::Construction, ObjectKind::Uncompleted})) return;
    const XMLElement parameters = object.Child("KeyParameters");
    if (!parameters) return;
    QString& text = values.KeyParameters;
    for (XMLElement item = parameters.FirstChild(); item; item = item.NextSibling()) {
        const auto type = item.Attribute("Type");
        const auto value = item.Attribute("Value");
        if (!type || !value) continue;
        const KeyParameterKind* known = FindKeyParameterKind(type->Utf8());
        const QString label = known ? QString::fromUtf8(known->name) : type->ToString();
        const QString unit = known ? QString::fromUtf8(known->unit) : QString();
        const QString number = value->ToString();
        if (text.size() + label.size() + number.size() + unit.size() + 4 < kKeyParametersWidth)
            text += label + QStringLiteral(" = ") + number + unit + QStringLiteral(", ");
    }
    DropLastSeparator(text);
}

// A missing area is no area: the member stays unset, so that a re-import keeps the stored one.
void ReadArea(int kind, const XMLElement& object, TObjectReading& reading) {
    if (!IsKind(kind, {ObjectKind::Building, ObjectKind::Flat, ObjectKind::CarParkingSpace})) return;
    const XMLElement area = object.Child("Area");
    const std::optional<double> value = area ? ParseListNumber(area.RequireText().Utf8()) : std::nullopt;
    if (value) reading.values->Area = *value;
    if (!value || *value <= 0) reading.notes << ObjectLine(*reading.values, QStringLiteral(": не указана площадь"));
}

void ReadFlatFloors(int kind, const XMLElement& object, DB_DATA& values) {
    if (kind != int(ObjectKind::Flat)) return;
    const XMLElement position = object.Child("PositionInObject");
    const XMLElement levels = position ? position.Child("Levels") : XMLElement();
    if (!levels) return;
    QString& text = values.FlatFloors;
    for (XMLElement level = levels.FirstChild(); level; level = level.NextSibling()) {
        const QString number = AttributeText(level, "Number");
        if (text.size() + number.size() + 2 < kFlatFloorsWidth) text += number + QStringLiteral(", ");
    }
    DropLastSeparator(text);
}

// "Type" and the name attribute joined by the separator, trimmed; empty unless both are there.
// Joined in UTF-8 as the document holds them, and made a text once.
QString AddressPart(const XMLElement& element, const char* nameAttribute, QByteArrayView separator) {
    if (!element) return {};
    const auto type = element.Attribute("Type");
    const auto name = element.Attribute(nameAttribute);
    if (!type || !name) return {};
    QVarLengthArray<char, 256> joined;
    for (const QByteArrayView part : {type->Utf8(), separator, name->Utf8()})
        joined.append(part.data(), part.size());
    return XMLTextView(QByteArrayView(joined.data(), joined.size())).Trimmed().ToString();
}

void ReadAddress(const XMLElement& object, TObjectReading& reading) {
    const XMLElement location = object.Child("Location");
    if (!location) return;
    reading.hasLocation = true;
    DB_DATA& values = *reading.values;
    const auto parts = location.Children(std::array{"KLADR", "OKATO", "PostalCode", "Note", "District", "City",
                                                    "Locality", "Street", "Level1", "Level2", "Level3",
                                                    "Apartment"});
    reading.kladrText = TextOf(parts[0]).trimmed();
    reading.code = ActualKLADRCode(reading.kladrText);
    values.OKATO = TextOf(parts[1]);
    values.PostalCode = TextOf(parts[2]);
    values.AddressNote = TextOf(parts[3]);
    const QByteArrayView blank(" ");
    const QByteArrayView dot(". ");
    values.District = AddressPart(parts[4], "Name", blank);
    values.City = AddressPart(parts[5], "Name", dot);
    values.Locality = AddressPart(parts[6], "Name", dot);
    values.Street = AddressPart(parts[7], "Name", dot);
    for (std::size_t i = 8; i < parts.size(); ++i) {
        const QString part = AddressPart(parts[i], "Value", dot);
        if (part.isEmpty()) continue;
        if (!values.Dom.isEmpty()) values.Dom += QStringLiteral(", ");
        values.Dom += part;
    }
}

// A cost the list does not give whole (no value, no unit) is no cost: the member stays unset, so
// that a re-import keeps the stored one.
void ReadCost(const XMLElement& object, TObjectReading& reading) {
    const XMLElement cost = object.Child("CadastralCost");
    DB_DATA& values = *reading.values;
    if (!cost) return;
    const auto value = cost.Attribute("Value");
    const auto unit = cost.Attribute("Unit");
    const std::optional<double> number = value ? ParseListNumber(value->Utf8()) : std::nullopt;
    if (!number) {
        reading.costNotes << ObjectLine(values, QStringLiteral(": не указана стоимость"));
        return;
    }
    const std::optional<double> factor = unit ? FindUnitFactor(CostUnits(), unit->Utf8()) : std::nullopt;
    if (!factor)
        reading.costNotes << ObjectLine(values, QStringLiteral(": неопределена единица измерения стоимости участка"));
    if (!unit) return;
    values.Cost = factor ? *number * *factor : *number;
    if (values.Area > 0.0001) values.SCCost = values.Cost / values.Area;
}

void ReadDegreeReadiness(int kind, const XMLElement& object, DB_DATA& values) {
    if (kind != int(ObjectKind::Uncompleted)) return;
    try {
        const XMLElement degree = object.Child("DegreeReadiness");
        if (degree) values.DegreeReadiness = WholeNumber(degree.RequireText());
    } catch (const EXMLDocError&) {
        values.DegreeReadiness = -1; // no whole number: no readiness
    }
}

} // namespace

int ObjectKindOfList(QLatin1StringView list) {
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (list == QLatin1StringView(kKinds[i].list)) return int(i) + 1;
    return 0;
}

TObjectReading ReadListObject(int kind, const TXMLNode& element) {
    TObjectReading reading;
    reading.kind = kind;
    reading.values = std::make_unique<DB_DATA>();
    DB_DATA& values = *reading.values;
    ClearBuildingData(values);
    const XMLElement object = XMLElement::Of(element);
    reading.written = AttributeText(object, "CadastralNumber");
    reading.number = ParseCadastralNo(reading.written);
    if (!reading.number) return reading;
    values.CadastralNo = FormatCadastralNo(*reading.number);
    values.CadastralNo2 = reading.written;
    try {
        const XMLElement details = DetailsOf(kind, object);
        ReadCadastralBlock(object, values);
        ReadParentNumbers(kind, object, values);
        ReadName(kind, object, values);
        values.ObjectTypeID = kKinds[kind - 1].objectTypeId;
        ReadAssignation(kind, object, values);
        ReadWalls(kind, details, reading);
        ReadYears(kind, details, values);
        ReadFloors(kind, details, values);
        ReadCadastralNoOKS(kind, details, values);
        ReadKeyParameters(kind, object, values);
        ReadArea(kind, object, reading);
        ReadFlatFloors(kind, object, values);
        ReadAddress(object, reading);
        ReadCost(object, reading);
        ReadDegreeReadiness(kind, object, values);
    } catch (...) {
        reading.failure = std::current_exception();
    }
    return reading;
}
