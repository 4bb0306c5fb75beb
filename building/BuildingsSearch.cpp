/*
 * Describes to the find-and-replace dialog how replacements in the objects grid reach the
 * Buildings table. Plain columns come from a fixed list in which one name serves as both grid
 * field and database column. The special ones are then added one by one, with a second column to
 * write, a list of choices, a picker or a check that can refuse a row. Hooks set last tell the
 * dialog whether it may write, how to post a pending edit and whom to notify afterwards.
 */
#include "building/BuildingsSearch.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "common/db/Connection.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/ui/ProjectFieldTexts.h"

namespace {

// Fits a column only when field and column names agree; CadastralNo2, ObjectTypeName and AddrPosel
// write under another name and are added in BuildingsReplaceTarget.
struct WrittenColumn {
    const char* field; // the grid's field and the Buildings column it writes
    TReplaceKind kind;
    bool editsShownText = false;
};

// The kind follows the stored type: Floors is Text because its field is a string, while YearBuilt
// is an integer. The names must match the field definitions in buildings().
constexpr WrittenColumn kWritten[] = {
    {"CadastralBlock", TReplaceKind::Text},
    {"BuildingName", TReplaceKind::Text},
    {"Assignation", TReplaceKind::Text},
    {"CadastralNoOKS", TReplaceKind::Text},
    {"ParentCadastralNo", TReplaceKind::Text},
    {"YearBuilt", TReplaceKind::Number, true},
    {"YearUsed", TReplaceKind::Number, true},
    {"Floors", TReplaceKind::Text},
    {"UndergroundFloors", TReplaceKind::Text},
    {"OKATO", TReplaceKind::Text},
    {"PostalCode", TReplaceKind::Text},
    {"District", TReplaceKind::Text},
    {"City", TReplaceKind::Text},
    {"Locality", TReplaceKind::Text},
    {"Street", TReplaceKind::Text},
    {"Dom", TReplaceKind::Text},
    {"AddressNote", TReplaceKind::Text},
    {"DegreeReadiness", TReplaceKind::Number, true},
    {"FlatFloors", TReplaceKind::Text},
    {"KeyParameters", TReplaceKind::Text},
    {"Wall", TReplaceKind::Text},
    // Areas and costs take the typed number whole; rates and deductions as the cell is edited.
    {"Area", TReplaceKind::Number},
    {"SCCost", TReplaceKind::Number},
    {"NewSCCost", TReplaceKind::Number},
    {"Cost", TReplaceKind::Number},
    {"NewCost", TReplaceKind::Number},
    {"Rate", TReplaceKind::Number, true},
    {"NewRate", TReplaceKind::Number, true},
    {"Deduction", TReplaceKind::Number, true},
    {"Payer", TReplaceKind::YesNo},
    {"Note", TReplaceKind::Text},
    {"Note2", TReplaceKind::Text},
    {"DocNoXML", TReplaceKind::Text},
    {"DocNameXML", TReplaceKind::Text},
    {"DocDateXML", TReplaceKind::Date},
};

// The object kinds a replacement offers and the ObjectTypeID each stores.
const std::vector<TReplaceChoice> kObjectKinds = {
    {QStringLiteral("Здание"), 3},
    {QStringLiteral("Помещение"), 4},
    {QStringLiteral("Сооружение"), 5},
    {QStringLiteral("Объект незавершённого строительства"), 8},
};

// As the object's cell refuses a date: no date is a key of its own too, but an object without a
// date keeps it without a word.
QString refuseTakenExportDate(db::Connection& connection, qint64 id, const QVariant& date) {
    // A parameter can stand for a value but not for a column name, so the name is pasted into the
    // SQL; pass literals only.
    const auto own = [&](const char* column) {
        return connection.scalar(
            QStringLiteral("SELECT %1 FROM Buildings WHERE ID = ?").arg(QLatin1String(column)), {id});
    };
    // Nothing changes here, so other undated objects with the same number do not matter. Clearing
    // an existing date does go on to the check.
    if (date.isNull() && own("DateSaveXML").isNull()) return QString();
    // A null variant would convert to 0, which is a day number, so no date travels as nullopt.
    const std::optional<double> day = date.isNull() ? std::nullopt : std::optional<double>(date.toDouble());
    // The object's own date is the one being replaced.
    return DateSaveXMLTaken(connection, QStringLiteral("Buildings"), own("CadastralNo").toString(), day, id)
               ? DateSaveXMLTakenText()
               : QString();
}

// Turns the tab's picker into the dialog's form: the text to show and the value to use. Without a
// picker the result is an empty function, which the caller tests.
TFindPicker settlementPicker(const TBuildingsPickers& pickers) {
    if (!pickers.Settlement) return {};
    return [pick = pickers.Settlement]() -> std::optional<TFindPick> {
        const std::optional<QString> code = pick();
        if (!code) return std::nullopt;
        // dm is read at the moment of picking. The text may be empty without a region tree, but
        // the code is still passed on.
        return TFindPick{dm->ObjectSettlementText(*code), *code};
    };
}

// Picking group 5 shows "5 ВИ" and passes the number 5.
TFindPicker groupPicker(const TBuildingsPickers& pickers) {
    if (!pickers.Group) return {};
    return [pick = pickers.Group]() -> std::optional<TFindPick> {
        const std::optional<int> group = pick();
        if (!group) return std::nullopt;
        return TFindPick{QString::number(*group) + QStringLiteral(" ВИ"), *group};
    };
}

} // namespace

TReplaceTarget BuildingsReplaceTarget(const TBuildingsPickers& pickers) {
    TReplaceTarget target;
    target.table = QStringLiteral("Buildings");
    for (const WrittenColumn& c : kWritten) {
        const QString name = QString::fromLatin1(c.field);
        target.columns.push_back({.fieldName = name, .column = name, .kind = c.kind, .editsShownText = c.editsShownText});
    }
    // The grid shows the text as typed, while the main column holds the normal form; both are
    // written together so that an object's two numbers stay in step.
    target.columns.push_back({.fieldName = QStringLiteral("CadastralNo2"),
                              .column = QStringLiteral("CadastralNo"),
                              .kind = TReplaceKind::CadastralNo,
                              .alsoColumn = QStringLiteral("CadastralNo2")});
    target.columns.push_back({.fieldName = QStringLiteral("ObjectTypeName"),
                              .column = QStringLiteral("ObjectTypeID"),
                              .kind = TReplaceKind::Choice,
                              .choices = kObjectKinds});
    target.columns.push_back({.fieldName = QStringLiteral("DateSaveXML"),
                              .column = QStringLiteral("DateSaveXML"),
                              .kind = TReplaceKind::Date,
                              .refuseRow = refuseTakenExportDate});
    // AddrPosel is calculated and has no column, so the picked code goes to KLADR. Without a
    // picker the entry is left out.
    if (const TFindPicker settlement = settlementPicker(pickers))
        target.columns.push_back({.fieldName = QStringLiteral("AddrPosel"),
                                  .column = QStringLiteral("KLADR"),
                                  .kind = TReplaceKind::Picked,
                                  .pickFind = settlement,
                                  .pickReplace = settlement,
                                  .missingPick = QStringLiteral("Укажите КЛАДР населенного пункта для замены!!!")});
    // A group is searched by its typed number; a sub-group of another group goes with the change.
    const TFindPicker group = groupPicker(pickers);
    // Without a picker the column name is empty. With new group 5, sub-group 502 gives 502 / 100 =
    // 5 in whole numbers and stays; 613 gives 6, and the CASE without ELSE yields NULL.
    target.columns.push_back({.fieldName = QStringLiteral("VRIsNo"),
                              .column = group ? QStringLiteral("VRIsNo") : QString(),
                              .kind = TReplaceKind::Picked,
                              .pickReplace = group,
                              .alsoColumn = QStringLiteral("PodgrNo"),
                              .alsoExpression = QStringLiteral("CASE WHEN PodgrNo / 100 = ?1 THEN PodgrNo END")});
    // A function, so the mode is read when the dialog asks and not when the target is built.
    target.mayWrite = [] { return !RestrictedMode(); };
    target.postEdit = [](TVantDBGrid* grid) { return PostGridEdit(grid); };
    target.cellRules = BuildingsColumnRules();
    // The tax tabs sum the objects; the objects grid reads its rows again itself.
    target.rowsWritten = [](const TVantDBGrid* grid) { MarkTablesChanged(grid); };
    return target;
}
