#pragma once

#include <QFlags>
#include <QHash>
#include <QString>

// The grid's option set, named as the class library names them.
enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
    goFixedColClick = 1u << 15,
    goFixedRowClick = 1u << 16,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

inline constexpr TGridOptions kDefaultGridOptions =
    TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);

// How the two programs' grids differ; everything else is the same component.
struct TVantGridProfile {
    // Cells of "CadastralNo2" are coloured when the row's "CadastralNo" holds "-" (a duplicate).
    bool MarkDuplicateNumbers = true;
    // A header click on a column bound to the key sorts by the value instead; a value listed in
    // SortNonDataFields is sorted even when the column's field is not a data field.
    QHash<QString, QString> SortAliases;
    QStringList SortNonDataFields;
    // The click event fires for a release over a data cell.
    bool ClickOnDataCells = false;

    static TVantGridProfile Land() {
        TVantGridProfile p;
        p.SortAliases.insert(QStringLiteral("CadastralNo2"), QStringLiteral("CadastralNo"));
        return p;
    }
    static TVantGridProfile Building() {
        TVantGridProfile p = Land();
        p.MarkDuplicateNumbers = false;
        p.SortAliases.insert(QStringLiteral("ObjectTypeName"), QStringLiteral("ObjectTypeID"));
        p.SortNonDataFields << QStringLiteral("ObjectTypeID");
        p.ClickOnDataCells = true;
        return p;
    }
    QString SortName(const QString& fieldName) const { return SortAliases.value(fieldName, fieldName); }
};
