/*
 * Describes the land plots grid as data for search, replace and filtering. ParcelsReplaceTarget
 * turns kWritten into a target on the Parcels table, then adds the fields whose values are picked
 * and the callbacks for permission, posting and reload marking. ParcelsFilterColumns turns
 * kFilterColumns into a lookup of SQL expressions. Those expressions use the table names joined by
 * BuildParcelsQuery, so a change to its joins must be matched here.
 */
#include "land/ParcelsSearch.h"

#include "land/DataMode.h"
#include "land/Function.h"

namespace {

// The two names differ where the plots query renames a column: the grid's PSCCost is SCCost in the
// table.
struct WrittenColumn {
    const char* field;
    const char* column;
    TReplaceKind kind;
};

// Grid field, Parcels column, kind.
constexpr WrittenColumn kWritten[] = {
    {"CadastralBlock", "CadastralBlock", TReplaceKind::Text},
    {"ParcelsName", "Name", TReplaceKind::Text},
    {"Right", "Right", TReplaceKind::Text},
    {"RazrIsp", "RazrIsp", TReplaceKind::Text},
    {"RazrIspDoc", "RazrIspDoc", TReplaceKind::Text},
    {"InnerCadastralNos", "InnerCadastralNos", TReplaceKind::Text},
    {"InnerNames", "InnerNames", TReplaceKind::Text},
    {"InnerDests", "InnerDests", TReplaceKind::Text},
    {"CodeCalc", "CodeCalc", TReplaceKind::Text},
    {"CodeVidaRazrIsp", "CodeVidaRazrIsp", TReplaceKind::Text},
    {"Address", "Address", TReplaceKind::Text},
    {"Elaboration", "Elaboration", TReplaceKind::Text},
    {"Other", "Other", TReplaceKind::Text},
    {"Area", "Area", TReplaceKind::Number},
    {"PSCCost", "SCCost", TReplaceKind::Number},
    {"PNewSCCost", "NewSCCost", TReplaceKind::Number},
    {"PCost", "Cost", TReplaceKind::Number},
    {"PNewCost", "NewCost", TReplaceKind::Number},
    {"Payer", "Payer", TReplaceKind::YesNo},
    {"ParentCadastralNo", "ParentCadastralNo", TReplaceKind::Text},
    {"Note", "Note", TReplaceKind::Text},
    {"Note2", "Note2", TReplaceKind::Text},
    {"DocNoXML", "DocNoXML", TReplaceKind::Text},
    {"DocNameXML", "DocNameXML", TReplaceKind::Text},
    {"DocDateXML", "DocDateXML", TReplaceKind::Date},
};

// Grid field and the SQL of the plots query that holds its value.
constexpr std::pair<const char*, const char*> kFilterColumns[] = {
    {"CadastralNo", "Parcels.CadastralNo"},
    {"CadastralNo2", "Parcels.CadastralNo2"},
    {"CadastralBlock", "Parcels.CadastralBlock"},
    {"ParcelsName", "Parcels.Name"},
    {"Right", "Parcels.\"Right\""},
    {"RazrIsp", "Parcels.RazrIsp"},
    {"RazrIspDoc", "Parcels.RazrIspDoc"},
    {"InnerCadastralNos", "Parcels.InnerCadastralNos"},
    {"InnerNames", "Parcels.InnerNames"},
    {"InnerDests", "Parcels.InnerDests"},
    {"NameCodeCalc", "Parcels.NameCodeCalc"},
    {"CodeCalc", "Parcels.CodeCalc"},
    {"CodeVidaRazrIsp", "Parcels.CodeVidaRazrIsp"},
    {"SegmentNo", "VRIs.\"No\""},
    {"CategoryID", "VRIs.CategoryID"},
    {"Address", "Parcels.Address"},
    {"Elaboration", "Parcels.Elaboration"},
    {"Other", "Parcels.Other"},
    {"KLADR", "Posels.KLADR"},
    {"ZorName", "Zors.Name"},
    {"Area", "Parcels.Area"},
    {"PSCCost", "Parcels.SCCost"},
    {"PNewSCCost", "Parcels.NewSCCost"},
    {"PCost", "Parcels.Cost"},
    {"PNewCost", "Parcels.NewCost"},
    {"Payer", "Parcels.Payer"},
    {"ParentCadastralNo", "Parcels.ParentCadastralNo"},
    {"Note", "Parcels.Note"},
    {"Note2", "Parcels.Note2"},
    {"DateSaveXML", "Parcels.DateSaveXML"},
    {"DocNoXML", "Parcels.DocNoXML"},
    {"DocNameXML", "Parcels.DocNameXML"},
    {"DocDateXML", "Parcels.DocDateXML"},
};

} // namespace

TReplaceTarget ParcelsReplaceTarget(const TFindPicker& pickSettlement, const TFindPicker& pickUseKind) {
    TReplaceTarget target;
    target.table = QStringLiteral("Parcels");
    // Column names go in bare, Right included, whereas kFilterColumns holds SQL with the quotes
    // already in place.
    for (const WrittenColumn& c : kWritten)
        target.columns.push_back({QString::fromLatin1(c.field), QString::fromLatin1(c.column), c.kind});
    const auto picked = [&](const char* field, const char* column, const TFindPicker& pickFind,
                            const TFindPicker& pickReplace) {
        // With an empty pickReplace the column stays empty too, so the entry names nothing to
        // write to.
        target.columns.push_back({QString::fromLatin1(field), pickReplace ? QString::fromLatin1(column) : QString(),
                                  TReplaceKind::Picked, pickFind, pickReplace});
    };
    if (pickSettlement) picked("AddrPosel", "PoselsID", pickSettlement, pickSettlement);
    // Segment and category belong to the use kind, and a plot reaches both through VRIsID.
    // Replacing either one therefore writes that ID and can change the other as well.
    picked("SegmentNo", "VRIsID", {}, pickUseKind);
    picked("CategoryID", "VRIsID", {}, pickUseKind);
    // Evaluated at each call, not when the target is built.
    target.mayWrite = [] { return !RestrictedMode(); };
    target.postEdit = [](TVantDBGrid* grid) { return PostGridEdit(grid); };
    target.cellRules = ParcelsColumnRules();
    // The tax tabs sum the plots.
    target.rowsWritten = [](const TVantDBGrid*) { MarkTablesChanged(); };
    return target;
}

// The expressions are stored columns, not the query's aliases. In view mode with two decimals, a
// stored SCCost of 12.346 shows as 12.35, but a condition on PSCCost tests 12.346. Computed fields
// such as PSbor and ChangeCost have no entry.
QHash<QString, QString> ParcelsFilterColumns() {
    QHash<QString, QString> columns;
    for (const auto& [field, sql] : kFilterColumns)
        columns.insert(QString::fromLatin1(field), QString::fromLatin1(sql));
    return columns;
}
