/*
 * Defines the datasets of the building program as data: the stored query, base table, keys and
 * fields of each, with labels, widths and formats. Small helpers supply the sums that the
 * municipalities, settlements and rates tabs share, once as SQL columns and once as field
 * definitions, and the two lists are tied together by name. BuildingDataSetDefs collects
 * everything into one list, from which Tdm creates its datasets and then finds them by component
 * name. A renamed field therefore has to be changed in the query, in the definition and wherever
 * Tdm links or formats it.
 */
#include "building/DataModeFields.h"

#include "common/db/ProjectDataDef.h"

#include <QStringList>

namespace {

using namespace db::defs;
using db::FieldDef;

// The three sections are for positive, negative and zero values: 12.34 shows as 12.3, and the
// single # leaves a zero blank.
const QString F1 = QStringLiteral("0.0;-0.0;#");
// Whole numbers with the same blank zero, so a year or a count of 0 shows as an empty cell.
const QString N0 = QStringLiteral("0;-0;#");

// The sums the municipalities, settlements and rates tabs compute with their queries; the rates
// show the levies with their own formats.
std::vector<FieldDef> aggregateFields(const QString& sborFormat, const QString& newSborFormat) {
    // The ten names are the aliases that aggregateColumns() selects, so a sum added to one list
    // must be added to the other. All of them are read-only because the tab's query computes them.
    // The formats given here are starting values for the levies and specific costs, which
    // Tdm::SetDisplayFormats also covers; ChangeRaz is not among its targets.
    return {
        {"Sbor", Float, 0, Cur, 20, sborFormat, {}, D, 0, RO},
        {"NewSbor", Float, 0, New, 20, newSborFormat, {}, D, 0, RO},
        {"ChangeRub", Float, 0, "Изменение||потенциала, руб.", 18, F4, {}, D, 0, RO},
        {"ChangeRaz", Float, 0, "Изменение||потенциала, раз.", 16, F2, {}, C, 0, RO},
        {"MinSCCost", Float, 0, Cur, 15, F4, {}, D, 0, RO},
        {"AVSCCost", Float, 0, Cur, 15, F4, {}, D, 0, RO},
        {"MaxSCCost", Float, 0, Cur, 17, F4, {}, D, 0, RO},
        {"MinNewSCCost", Float, 0, New, 15, F4, {}, D, 0, RO},
        {"AVNewSCCost", Float, 0, New, 15, F4, {}, D, 0, RO},
        {"MaxNewSCCost", Float, 0, New, 17, F4, {}, D, 0, RO},
    };
}

// The name must be the one passed to aggregateColumns() in the same definition, for example
// MOsArea in mos(), or the field has no column to read.
FieldDef areaSum(const QString& name, const QString& label) {
    return {name, Float, 0, label, 16, F2, {}, D, 0, RO};
}

// The alias CountBuildings is not part of aggregateColumns(); mos() and posels() add it to their
// queries themselves, and the rates have no such count.
FieldDef countBuildings() {
    return {"CountBuildings", Integer, 0, "Количество||объектов", 12, N0, {}, D, 0, RO};
}

// The stored queries of the tab datasets deliver their data fields with empty sums: each tab
// replaces the text with the query that computes them before it opens the dataset.
const QString BuildingsSql = QStringLiteral(
    "SELECT Buildings.*, NULL AS ChangeCost, NULL AS Sbor, NULL AS NewSbor, NULL AS ChangeRub\n"
    "FROM Buildings");

// Gives a piece of a SELECT list, not a whole one. It begins without a comma, so the caller ends
// its own columns with one, and it stops right after the area alias, so anything that follows,
// such as CountBuildings, needs a leading comma. With "MOsArea" the text ends in "NULL AS
// MOsArea".
QString aggregateColumns(const QString& area) {
    return QStringLiteral(" NULL AS Sbor, NULL AS NewSbor, NULL AS ChangeRub, NULL AS ChangeRaz,\n"
                          " NULL AS MinSCCost, NULL AS AVSCCost, NULL AS MaxSCCost, NULL AS MinNewSCCost,\n"
                          " NULL AS AVNewSCCost, NULL AS MaxNewSCCost, NULL AS ") +
           area;
}

// The settings row shares its definition with common code; the building program adds just the
// ReSaveRate switch to it.
db::DataSetDef projectData() {
    return db::ProjectDataSetDef({{"ReSaveRate", Boolean, 0, {}, 0, {}, {}, D, 0, 0, W}});
}

// The objects grid's dataset. Fields marked W are stored columns of Buildings. ChangeCost, Sbor,
// NewSbor and ChangeRub are read-only, since BuildBuildingsQuery computes them under these same
// names: with a cost of 1000000, a deduction of 10, a specific cost of 20000 and a rate of 0.5, a
// payer's Sbor is (1000000 - 200000) * 0.5 / 100 = 4000.
db::DataSetDef buildings() {
    // Shared by the two specific costs; Area has its own mask with two places after the point
    // instead of four, and Cost and NewCost have none.
    const QString costEdit = QStringLiteral("+##########.####");
    // The LOOK fields ObjectTypeName, PodgrName, MOsID and MOsName get their sources in the Tdm
    // constructor, which finds them by these names. AddrPosel is calculated from the settlement
    // code. CadastralNo is the required normal form, and CadastralNo2 beside it keeps the number
    // as typed.
    return {
        "adsBuildings",
        1,
        BuildingsSql,
        "Buildings",
        "ID",
        "ID",
        false,
        {
            {"ID", AutoInc, 0, {}, 0, {}, {}, D, 0, H},
            runningNumber(),
            {"CadastralNo", String, 20, "Кадастровый номер", 19, {}, {}, C, 0, REQ, W},
            {"CadastralNo2", String, 20, "Кадастровый номер", 20, {}, {}, D, 10, 0, W},
            {"CadastralBlock", String, 15, "Кадастровый||квартал", 15, {}, {}, C, 1, 0, W},
            {"ObjectTypeID", Integer, 0, "Вид объекта||недвижимости", 0, {}, {}, D, 0, 0, W},
            {"ObjectTypeName", String, 36, "Вид объекта||недвижимости", 15, {}, {}, D, 1, LOOK},
            {"VRIsNo", Integer, 0, "Номер группы||по МУ", 14, {}, {}, C, 0, H, W},
            {"PodgrNo", Integer, 0, "Номер подгруппы||по МУ", 17, "0000", {}, C, 1, 0, W},
            {"PodgrName", String, 255, "Наименование подгруппы по МУ", 40, {}, {}, D, 0, LOOK},
            {"Area", Float, 0, "Площадь||(м2)", 12, F2, "+##########.##", D, 1, 0, W},
            {"BuildingName", String, 160, "Наименование", 25, {}, {}, D, 1, 0, W},
            {"Assignation", String, 160, "Назначение", 25, {}, {}, D, 1, 0, W},
            {"CadastralNoOKS", String, 20, "Кадастровый номер||здания||(в котором помещение)", 20, {}, {}, D, 1, 0, W},
            {"YearBuilt", Integer, 0, "Год||завершения||строительства", 14, N0, {}, D, 1, 0, W},
            {"YearUsed", Integer, 0, "Год||ввода в||эксплуатацию", 14, N0, {}, D, 1, 0, W},
            {"Floors", String, 50, "Количество||надземных||этажей", 12, {}, {}, D, 1, 0, W},
            {"UndergroundFloors", String, 50, "Количество||подземных||этажей", 12, {}, {}, D, 1, 0, W},
            {"ParentCadastralNo", String, 65, "Родительский объект", 20, {}, {}, D, 1, 0, W},
            {"OKATO", String, 12, {}, 14, {}, {}, C, 1, 0, W},
            {"KLADR", String, 14, "КЛАДР||населенного||пункта", 16, {}, {}, C, 1, 0, W},
            {"AddrPosel", String, 52, "Населенный пункт||(по КЛАДР)", 32, {}, {}, D, 0, CALC},
            {"MOsID", Integer, 0, {}, 0, {}, {}, D, 0, H | LOOK},
            {"MOsName", String, 150, "Муниципальное образование", 32, {}, {}, D, 1, RO | LOOK},
            {"PostalCode", String, 6, "Почтовый||индекс", 10, {}, {}, C, 1, 0, W},
            {"District", String, 100, "Район", 25, {}, {}, D, 1, 0, W},
            {"City", String, 100, "Город", 25, {}, {}, D, 1, 0, W},
            {"Locality", String, 100, "Населенный||пункт", 25, {}, {}, D, 1, 0, W},
            {"Street", String, 100, "Улица", 25, {}, {}, D, 1, 0, W},
            {"Dom", String, 30, "Дом", 15, {}, {}, D, 1, 0, W},
            {"AddressNote", String, 160, "Неформализованное||описание адреса", 25, {}, {}, D, 1, 0, W},
            {"FlatFloors", String, 20, "Этажи||помещения||(номера этажей)", 16, {}, {}, D, 1, 0, W},
            {"KeyParameters", String, 150, "Параметры||сооружения||(описание)", 25, {}, {}, D, 1, 0, W},
            {"Wall", String, 150, "Материалы стен", 20, {}, {}, D, 1, 0, W},
            {"DegreeReadiness", Integer, 0, "Степень||готовности||(%)", 12, N0, {}, D, 1, 0, W},
            {"SCCost", Float, 0, "УПКС||действующий||(руб./м2)", 15, F4, costEdit, D, 1, 0, W},
            {"NewSCCost", Float, 0, "УПКС||планируемый||(руб./м2)", 15, F4, costEdit, D, 1, 0, W},
            {"Cost", Float, 0, "КС||действующая||(руб.)", 15, F4, {}, D, 1, 0, W},
            {"NewCost", Float, 0, "КС||планируемая||(руб.)", 15, F4, {}, D, 1, 0, W},
            {"ChangeCost", Float, 0, "Изменение||(раз)", 11, F2, {}, D, 0, RO},
            {"Rate", Float, 0, "Ставка налога||действующая||(%)", 14, F2, {}, C, 1, 0, W},
            {"NewRate", Float, 0, "Ставка налога||планируемая||(%)", 14, F2, {}, C, 1, 0, W},
            {"Payer", Boolean, 0, "Плательщик||налога", 12, {}, {}, C, 1, 0, W, {}, "Да;Нет"},
            {"Deduction", Float, 0, "Налоговый||вычет||(м2)", 14, F1, {}, D, 1, 0, W},
            {"Sbor", Float, 0, "Потенциал||cбора||действующий||(руб.)", 14, N0, {}, D, 0, RO},
            {"NewSbor", Float, 0, "Потенциал||cбора||планируемый||(руб.)", 14, N0, {}, D, 0, RO},
            {"ChangeRub", Float, 0, "Изменение||(руб.)", 12, F2, {}, D, 0, RO},
            {"Note", String, 160, "Примечание", 60, {}, {}, D, 1, 0, W},
            {"Note2", String, 160, "Доп. информация", 60, {}, {}, D, 1, 0, W},
            {"DateSaveXML", DateTime, 0, "Дата||выгрузки", 12, Date, {}, D, 1, 0, W},
            {"DocNoXML", String, 40, "№ документа", 20, {}, {}, D, 1, 0, W},
            {"DocNameXML", String, 255, "Наименование документа", 40, {}, {}, D, 1, 0, W},
            {"DocDateXML", DateTime, 0, "Дата||документа", 12, Date, {}, D, 1, 0, W},
        }};
}

// The rates, municipalities and settlements keep their posted rows locally: the data module's
// rules write them (no base table).
db::DataSetDef rates() {
    // Rate and NewRate are text here, unlike the numeric fields of the same names in adsMaxRates,
    // so code that calculates with them must convert them first. The LEFT JOIN keeps a rate whose
    // group is absent from VRIs and leaves its Name empty. NO is an SQL keyword, hence the quotes
    // around that column. Dolya and NewDolya have no column in the query: they are calculated from
    // the totals TotalSbor and TotalNewSbor, which the tab must set first.
    return {"adsRates",
            1,
            "SELECT Rates.VRIsNo, Rates.MOsID, VRIs.Name, Rates.Rate, Rates.NewRate,\n" +
                aggregateColumns("VRIsArea") +
                "\nFROM Rates LEFT JOIN VRIs ON VRIs.\"No\" = Rates.VRIsNo\n"
                "WHERE Rates.MOsID = 0\n"
                "ORDER BY Rates.VRIsNo",
            {},
            {},
            {},
            true,
            concat(concat(
                       {
                           {"VRIsNo", Integer, 0, "Номер||группы", 8, {}, {}, C},
                           {"MOsID", Integer},
                           {"Name", String, 255, "Функциональная группа", 50, {}, {}, D, 0, RO},
                           {"Rate", String, 255, CurF, 20},
                           {"NewRate", String, 255, NewF, 20},
                       },
                       aggregateFields("0,000.0000;-0,000.0000,;#", ",0.0000;-0.0000;#")),
                   {
                       areaSum("VRIsArea", "Площадь||участков||(м2)"),
                       {"Dolya", Float, 0, CurF, 14, F2, {}, D, 0, CALC},
                       {"NewDolya", Float, 0, NewF, 14, F2, {}, D, 0, CALC},
                   })};
}

// One row per municipality, ordered by name. The ID stays in the field list without a label, and
// the running number is supplied by a helper and not by the query. Both levies use the same format
// here, whereas the rates pass two different ones.
db::DataSetDef mos() {
    return {"adsMOs",
            1,
            "SELECT MOs.ID, MOs.Name,\n" + aggregateColumns("MOsArea") + ", NULL AS CountBuildings\nFROM MOs\nORDER BY MOs.Name",
            {},
            {},
            "ID",
            true,
            concat(
                {
                    {"ID", AutoInc},
                    runningNumber(),
                    {"Name", String, 150, "Наименование", 40},
                },
                concat(aggregateFields(F4, F4),
                       {areaSum("MOsArea", "Площадь||объектов||(м2)"), countBuildings()}))};
}

// One row per settlement. The LEFT JOIN keeps a settlement whose MOsID matches no municipality,
// with an empty Name. KLADRAddress is calculated and so is missing from the SELECT. The lookup
// dataset adtPosels reads the same table separately, so the tab can replace this query without
// disturbing the objects' municipality lookup.
db::DataSetDef posels() {
    return {"adsPosels",
            1,
            "SELECT Posels.MOsID, MOs.Name, Posels.KLADR,\n" + aggregateColumns("PoselsArea") +
                ", NULL AS CountBuildings\n"
                "FROM Posels LEFT JOIN MOs ON MOs.ID = Posels.MOsID\n"
                "ORDER BY Posels.KLADR",
            {},
            {},
            {},
            true,
            concat(
                {
                    runningNumber({}),
                    {"MOsID", Integer},
                    {"Name", String, 150, "Наименование муниципального||образования", 30, {}, {}, D, 1},
                    {"KLADR", String, 20, "КЛАДР||населенного||пункта", 15, {}, {}, C, 10},
                    {"KLADRAddress", String, 60, "Наименование населенного||пункта", 35, {}, {}, D, 0, RO | CALC},
                },
                concat(aggregateFields(F4, F4),
                       {areaSum("PoselsArea", "Площадь||объектов||(м2)"), countBuildings()}))};
}

// Unlike the three tabs above, this one has a base table: edits of Rate and NewRate belong to
// VRIs, found by the key No. The group's number and name are read-only, and the rates tab takes
// its group names from this same table.
db::DataSetDef maxRates() {
    return {"adsMaxRates",
            1,
            "SELECT *\nFROM VRIs\nORDER BY VRIs.\"No\"",
            "VRIs",
            "No",
            "No",
            true,
            {
                {"No", SmallInt, 0, "Номер||группы", 8, {}, {}, C, 0, RO},
                {"Name", String, 255, "Функциональная группа", 70, {}, {}, D, 0, RO},
                {"Rate", Float, 0, CurF, 14, F4, {}, C, 0, 0, W},
                {"NewRate", Float, 0, NewF, 14, F4, {}, C, 0, 0, W},
            }};
}

// The tag is 0, so opening the project also opens this dataset with the stored query, without
// waiting for a tab. The five fixed fields come first and the indicators are appended below.
db::DataSetDef dictionary() {
    db::DataSetDef def{"adsDictionary",
                       0,
                       "SELECT *\nFROM Dictionary",
                       "Dictionary",
                       "ID",
                       "ID",
                       false,
                       {
                           {"ID", AutoInc, 0, {}, 0, {}, {}, D, 0, RO},
                           {"Address", String, 255, "Регион/Район/Населенный пункт", 40, {}, {}, D, 1, 0, W},
                           {"KLADR", String, 20, "КЛАДР", 0, {}, {}, D, 1, 0, W},
                           {"CadastralBlock", String, 20, "Кадастровый||квартал", 0, {}, {}, D, 1, 0, W},
                           {"CadastralNo", String, 20, "Кадастровый||номер ОКС", 0, {}, {}, D, 1, 0, W},
                       }};
    // The seven kinds of indicator, each with its minimum, average and maximum.
    for (int n = 1; n <= 7; ++n) {
        // Each pass adds three fields, so n = 1 gives Min1, Av1 and Max1, and after seven passes
        // the definition has 5 + 21 = 26 fields. They get no display format here;
        // Tdm::SetDisplayFormats supplies it by name. The spelling is Av, not the AV of AVSCCost.
        const QString k = QString::number(n);
        def.fields.push_back({"Min" + k, Float, 0, "Мин. " + k, 0, {}, {}, C, 1, 0, W});
        def.fields.push_back({"Av" + k, Float, 0, "Среднее " + k, 0, {}, {}, C, 1, 0, W});
        def.fields.push_back({"Max" + k, Float, 0, "Макс. " + k, 0, {}, {}, C, 1, 0, W});
    }
    return def;
}

// A whole table read for the lookups; its columns taken from the query.
db::DataSetDef lookupTable(const QString& component, const QString& sql) {
    // No base table and no key are given, as these datasets are only read. The query must select
    // both the key and the result column that the links in the Tdm constructor name, such as KLADR
    // and MOsID for adtPosels.
    return {component, 0, sql, {}, {}, {}, true, {}};
}

// Serves as a lookup for PodgrName too, but its rows can be edited, so it needs a base table, a
// key and fields of its own instead of lookupTable(). The format 0000 pads the number as in the
// objects grid: 502 shows as 0502.
db::DataSetDef podgrups() {
    return {"adtPodgrups",
            0,
            "SELECT * FROM Podgrups ORDER BY PodgrNo",
            "Podgrups",
            "PodgrNo",
            "PodgrNo",
            true,
            {
                {"PodgrNo", Integer, 0, "Номер подгруппы", 20, "0000", {}, C, 0, 0, W},
                {"PodgrName", String, 255, "Наименование подгруппы", 100, {}, {}, D, 0, 0, W},
            }};
}

} // namespace

// The list is built on the first call and lives until the program ends, so references into it stay
// valid. Do not call this from another file's static initialiser, where the format strings above
// may not be constructed yet.
const std::vector<db::DataSetDef>& BuildingDataSetDefs() {
    // The order is the one in which opening a project visits the datasets. A new entry also needs
    // a member in Tdm and a line in its constructor's name table.
    static const std::vector<db::DataSetDef> defs{
        projectData(),
        buildings(),
        rates(),
        mos(),
        posels(),
        maxRates(),
        dictionary(),
        lookupTable("adtMOs", "SELECT ID, Name FROM MOs ORDER BY ID"),
        lookupTable("adtObjectTypes", "SELECT ID, ObjectTypeName FROM ObjectTypes ORDER BY ID"),
        lookupTable("adtPosels", "SELECT MOsID, KLADR FROM Posels ORDER BY KLADR"),
        podgrups(),
    };
    return defs;
}
