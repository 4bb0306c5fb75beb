#include "building/ObjectReading.h"

#include "common/core/CadastralNo.h"
#include "common/core/EchoedValue.h"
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

// The children of an object that its values come from, found in one pass over its children; for
// a flat or a parking place the same of the building it lies in ("ParentOKS") give its
// construction details.
enum Part : std::size_t {
    kCadastralBlock,
    kParentCadastralNumbers,
    kName,
    kAssignationBuilding,
    kAssignationName,
    kElementsConstruct,
    kExploitationChar,
    kFloors,
    kCadastralNumberOKS,
    kParentOKS,
    kKeyParameters,
    kArea,
    kPositionInObject,
    kLocation,
    kCadastralCost,
    kDegreeReadiness,
    kPartCount
};
constexpr std::array<const char*, kPartCount> kPartTags{
    "CadastralBlock", "ParentCadastralNumbers", "Name", "AssignationBuilding", "AssignationName",
    "ElementsConstruct", "ExploitationChar", "Floors", "CadastralNumberOKS", "ParentOKS", "KeyParameters",
    "Area", "PositionInObject", "Location", "CadastralCost", "DegreeReadiness"};
using Parts = std::array<XMLElement, kPartCount>;

QString TextOf(const XMLElement& element) {
    return element ? element.RequireText().ToString() : QString();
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

// A text joined of parts, each followed by ", ", in UTF-8 as the document and the tables hold them,
// and made a text once; its size counted in UTF-16 units, as the width of a column counts.
class JoinedText {
public:
    static qsizetype Units(QByteArrayView utf8) { return XMLTextView(utf8).Units(); }
    qsizetype Units() const { return m_units; }
    void Append(std::initializer_list<QByteArrayView> pieces) {
        for (const QByteArrayView piece : pieces) {
            m_utf8.append(piece.data(), piece.size());
            m_units += Units(piece);
        }
    }
    // The text without the ", " behind its last part.
    QString Text() const {
        QByteArrayView text(m_utf8.data(), m_utf8.size());
        if (text.endsWith(", ")) text.chop(2);
        return text.isEmpty() ? QString() : QString::fromUtf8(text);
    }

private:
    QVarLengthArray<char, 256> m_utf8;
    qsizetype m_units = 0;
};

// The parts that hold a kind's construction details: the object's own, or for a flat and a
// parking place those of the building it lies in (none when it names none).
Parts DetailsOf(int kind, const Parts& object) {
    if (IsKind(kind, {ObjectKind::Flat, ObjectKind::CarParkingSpace})) return object[kParentOKS].Children(kPartTags);
    return object;
}

QString ObjectLine(const DB_DATA& values, const QString& text) {
    return QStringLiteral("Объект ") + values.CadastralNo + text;
}

void ReadCadastralBlock(const Parts& object, DB_DATA& values) {
    const QString block = TextOf(object[kCadastralBlock]);
    if (ParseCadastralBlock(block)) values.CadastralBlock = block;
}

void ReadParentNumbers(int kind, const Parts& object, DB_DATA& values) {
    if (!IsKind(kind, {ObjectKind::Building, ObjectKind::Construction, ObjectKind::Uncompleted})) return;
    const XMLElement& parents = object[kParentCadastralNumbers];
    if (!parents) return;
    int taken = 0;
    for (XMLElement item = parents.FirstChild("CadastralNumber"); item && taken < kParentNumbers;
         item = item.NextSibling("CadastralNumber")) {
        const QString number = TextOf(item);
        if (!ParseCadastralNo(number)) continue;
        values.ParentCadastralNo += number + QStringLiteral(", ");
        ++taken;
    }
    DropLastSeparator(values.ParentCadastralNo);
}

void ReadName(int kind, const Parts& object, DB_DATA& values) {
    if (IsKind(kind, {ObjectKind::Building, ObjectKind::Construction})) values.BuildingName = TextOf(object[kName]);
}

void ReadAssignation(int kind, const Parts& object, DB_DATA& values) {
    if (kind == int(ObjectKind::Building)) {
        const XMLElement& assignation = object[kAssignationBuilding];
        const XMLTextView code = assignation ? assignation.RequireText() : XMLTextView();
        const char* text = FindCodeTextUtf8(BuildingAssignations(), code.Utf8());
        values.Assignation = text ? QString::fromUtf8(text) : code.ToString();
    } else if (IsKind(kind, {ObjectKind::Construction, ObjectKind::Uncompleted})) {
        values.Assignation = TextOf(object[kAssignationName]);
    }
}

// A code outside the table keeps its place as the code itself, and the protocol says so.
void ReadWalls(int kind, const Parts& details, TObjectReading& reading) {
    if (!IsKind(kind, {ObjectKind::Building, ObjectKind::Flat, ObjectKind::CarParkingSpace})) return;
    const XMLElement& materials = details[kElementsConstruct];
    if (!materials) return;
    JoinedText wall;
    for (XMLElement item = materials.FirstChild("Material"); item; item = item.NextSibling("Material")) {
        const auto code = item.Attribute("Wall");
        if (!code) continue;
        const char* known = FindCodeTextUtf8(WallMaterials(), code->Utf8());
        if (!known)
            reading.notes << ObjectLine(*reading.values,
                                        QStringLiteral(": неизвестный код материала стен (") +
                                            EchoedValue(code->Utf8()) + u')');
        const QByteArrayView name = known ? QByteArrayView(known) : code->Utf8();
        if (wall.Units() + JoinedText::Units(name) + 2 < kWallWidth) wall.Append({name, ", "});
    }
    reading.values->Wall = wall.Text();
}

void ReadYears(int kind, const Parts& details, DB_DATA& values) {
    if (kind == int(ObjectKind::Uncompleted)) return;
    const XMLElement& years = details[kExploitationChar];
    if (!years) return;
    const auto [built, used] = years.Attributes(std::array{"YearBuilt", "YearUsed"});
    if (built) values.YearBuilt = WholeNumber(*built);
    if (used) values.YearUsed = WholeNumber(*used);
}

void ReadFloors(int kind, const Parts& details, DB_DATA& values) {
    if (kind == int(ObjectKind::Uncompleted)) return;
    const XMLElement& floors = details[kFloors];
    if (!floors) return;
    const auto [above, below] = floors.Attributes(std::array{"Floors", "UndergroundFloors"});
    if (above) values.Floors = above->ToString();
    if (below) values.UndergroundFloors = below->ToString();
}

void ReadCadastralNoOKS(int kind, const Parts& details, DB_DATA& values) {
    if (!IsKind(kind, {ObjectKind::Flat, ObjectKind::CarParkingSpace})) return;
    const QString number = TextOf(details[kCadastralNumberOKS]);
    if (ParseCadastralNo(number)) values.CadastralNoOKS = number;
}

void ReadKeyParameters(int kind, const Parts& object, DB_DATA& values) {
    if (!IsKind(kind, {ObjectKind::Construction, ObjectKind::Uncompleted})) return;
    const XMLElement& parameters = object[kKeyParameters];
    if (!parameters) return;
    JoinedText text;
    for (XMLElement item = parameters.FirstChild("KeyParameter"); item; item = item.NextSibling("KeyParameter")) {
        const auto [type, value] = item.Attributes(std::array{"Type", "Value"});
        if (!type || !value) continue;
        const KeyParameterKind* known = FindKeyParameterKind(type->Utf8());
        const QByteArrayView label = known ? QByteArrayView(known->name) : type->Utf8();
        const QByteArrayView unit = known ? QByteArrayView(known->unit) : QByteArrayView();
        const QByteArrayView number = value->Utf8();
        if (text.Units() + JoinedText::Units(label) + JoinedText::Units(number) + JoinedText::Units(unit) + 4 <
            kKeyParametersWidth)
            text.Append({label, " = ", number, unit, ", "});
    }
    values.KeyParameters = text.Text();
}

// A missing area is no area: the member stays unset, so that a re-import keeps the stored one.
void ReadArea(int kind, const Parts& object, TObjectReading& reading) {
    if (!IsKind(kind, {ObjectKind::Building, ObjectKind::Flat, ObjectKind::CarParkingSpace})) return;
    const XMLElement& area = object[kArea];
    const std::optional<double> value = area ? ParseListNumber(area.RequireText().Utf8()) : std::nullopt;
    if (value) reading.values->Area = *value;
    if (!value || *value <= 0) reading.notes << ObjectLine(*reading.values, QStringLiteral(": не указана площадь"));
}

void ReadFlatFloors(int kind, const Parts& object, DB_DATA& values) {
    if (kind != int(ObjectKind::Flat)) return;
    const XMLElement& position = object[kPositionInObject];
    const XMLElement levels = position ? position.Child("Levels") : XMLElement();
    if (!levels) return;
    JoinedText text;
    for (XMLElement level = levels.FirstChild("Level"); level; level = level.NextSibling("Level")) {
        const auto number = level.Attribute("Number");
        const QByteArrayView digits = number ? number->Utf8() : QByteArrayView();
        if (text.Units() + JoinedText::Units(digits) + 2 < kFlatFloorsWidth) text.Append({digits, ", "});
    }
    values.FlatFloors = text.Text();
}

// "Type" and the name attribute joined by the separator, trimmed; empty unless both are there.
// Joined in UTF-8 as the document holds them, and made a text once.
QString AddressPart(const XMLElement& element, const char* nameAttribute, QByteArrayView separator) {
    if (!element) return {};
    const auto [type, name] = element.Attributes(std::array{"Type", nameAttribute});
    if (!type || !name) return {};
    QVarLengthArray<char, 256> joined;
    for (const QByteArrayView part : {type->Utf8(), separator, name->Utf8()})
        joined.append(part.data(), part.size());
    return XMLTextView(QByteArrayView(joined.data(), joined.size())).Trimmed().ToString();
}

void ReadAddress(const Parts& object, TObjectReading& reading) {
    const XMLElement& location = object[kLocation];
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
void ReadCost(const Parts& object, TObjectReading& reading) {
    const XMLElement& cost = object[kCadastralCost];
    DB_DATA& values = *reading.values;
    if (!cost) return;
    const auto [value, unit] = cost.Attributes(std::array{"Value", "Unit"});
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

void ReadDegreeReadiness(int kind, const Parts& object, DB_DATA& values) {
    if (kind != int(ObjectKind::Uncompleted)) return;
    try {
        const XMLElement& degree = object[kDegreeReadiness];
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

TObjectReading ReadListObject(int kind, const TXMLNode& node) {
    TObjectReading reading;
    reading.kind = kind;
    // A new record holds every value not set.
    reading.values = std::make_unique<DB_DATA>();
    DB_DATA& values = *reading.values;
    const XMLElement element = XMLElement::Of(node);
    reading.written = AttributeText(element, "CadastralNumber");
    reading.number = ParseCadastralNo(reading.written);
    if (!reading.number) return reading;
    values.CadastralNo = FormatCadastralNo(*reading.number);
    values.CadastralNo2 = reading.written;
    try {
        const Parts object = element.Children(kPartTags);
        const Parts details = DetailsOf(kind, object);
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
