#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// The fixed code tables of the valuation-list imports: units of area and cost with their factors,
// the kinds of plot that a "Name" may give as a code, the classifier texts of land utilization and
// permitted-use codes, and the codes of buildings' assignations, wall materials and key
// parameters. Each table is searched in its order, first match winning.

struct UnitFactor {
    const char* code;
    double factor;
};

struct CodeText {
    const char* code;
    const char* text;
};

// OKEI area units and their factors to square metres.
std::span<const UnitFactor> AreaUnits();
// OKEI cost units and their factors to roubles.
std::span<const UnitFactor> CostUnits();
// Kinds of plot given by code in "Name".
std::span<const CodeText> ParcelNameKinds();
// Land utilization codes (twelve digits) and their texts.
std::span<const CodeText> UtilizationKinds();
// Permitted-use codes (twelve digits) and their texts.
std::span<const CodeText> PermittedUseKinds();

// Assignation codes of a building and their texts.
std::span<const CodeText> BuildingAssignations();
// Wall material codes and their texts.
std::span<const CodeText> WallMaterials();

// A kind of key parameter of a construction: its name and unit (the unit begins with a blank).
struct KeyParameterKind {
    const char* code;
    const char* name;
    const char* unit;
};
std::span<const KeyParameterKind> KeyParameterKinds();
// The kind of a code (exact text), null when the table does not hold it.
const KeyParameterKind* FindKeyParameterKind(QByteArrayView code);

// The factor of a unit code (exact text), none when the table does not hold it.
std::optional<double> FindUnitFactor(std::span<const UnitFactor> table, QStringView code);
// The text of a code (exact text), none when the table does not hold it.
std::optional<QString> FindCodeText(std::span<const CodeText> table, QStringView code);
// The same over a UTF-8 code; the text is given in UTF-8, null when the table does not hold it.
std::optional<double> FindUnitFactor(std::span<const UnitFactor> table, QByteArrayView code);
const char* FindCodeTextUtf8(std::span<const CodeText> table, QByteArrayView code);
