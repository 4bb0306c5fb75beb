/*
 * Builds the table of dataset definitions for the land program: for each dataset its query, the
 * table and key its rows are written back to, and the fields with their titles, widths, formats
 * and flags. The small builder functions each return one definition, and LandDataSetDefs gathers
 * them into a single list that is built once and shared by reference. Nothing here opens a
 * database or runs a query; the texts and field lists are plain data for the code that creates the
 * datasets. Field names have to match the column names or aliases of the query beside them, apart
 * from calculated fields and the running number, which no query supplies. A column added to a
 * query therefore usually means a field added to its builder, and the same holds for a rename.
 */
#include "land/DataModeFields.h"

#include "common/db/ProjectDataDef.h"

namespace {

using namespace db::defs;

// The minimum, average and maximum specific costs and the levy columns of the three aggregate
// datasets share their definitions; `ro` marks them read-only. PricedArea, never shown, is the
// area the row's average specific costs are weighted by, which the footer weights them by again.
std::vector<LandFieldDef> costRangeFields(int ro) {
    // PricedArea stays hidden and read-only whatever `ro` is, since it serves the arithmetic and
    // not the user. The weighting matters as soon as rows differ in size: averages of 10 over an
    // area of 100 and 20 over an area of 300 combine to (10*100 + 20*300) / 400 = 17.5, where a
    // plain mean would give 15. Any query behind these fields has to return all seven names, which
    // is why the three aggregate texts repeat the same aliases.
    return {
        {"MinSCCost", Float, 0, Cur, 15, F4, {}, D, 0, ro},
        {"MaxSCCost", Float, 0, Cur, 15, F4, {}, D, 0, ro},
        {"AVSCCost", Float, 0, Cur, 15, F4, {}, D, 0, ro},
        {"MinNewSCCost", Float, 0, New, 15, F4, {}, D, 0, ro},
        {"MaxNewSCCost", Float, 0, New, 15, F4, {}, D, 0, ro},
        {"AVNewSCCost", Float, 0, New, 15, F4, {}, D, 0, ro},
        {"PricedArea", Float, 0, {}, 0, F2, {}, D, 0, H | RO},
    };
}

// The joins are LEFT so that a plot without a land use, settlement or land user still appears,
// with nulls in the joined columns. The municipality is reached through the settlement (Parcels to
// Posels to MOs), so a plot with no settlement has no municipality either. The 1E-6 columns hold
// the place of the ratio, rates, levies and difference that this text does not compute. "Right" is
// quoted because it is an SQL keyword. The aliases ParcelsName, PSCCost, PCost and the like differ
// from the column names in Parcels, so parcels() has to name the real column for each.
const QString ParcelsSql = QStringLiteral(
    "SELECT Parcels.ID, Parcels.CadastralNo, Parcels.CadastralBlock, Parcels.Name AS ParcelsName,\n"
    " Parcels.RazrIsp, Parcels.RazrIspDoc, Parcels.\"Right\", Parcels.VRIsID, VRIs.\"No\" AS SegmentNo,\n"
    " VRIs.CategoryID, Parcels.Address, Parcels.Elaboration, Parcels.Other, Posels.MOsID,\n"
    " MOs.Name AS MOsName, Parcels.PoselsID, Posels.KLADR, Parcels.Area, Parcels.SCCost AS PSCCost,\n"
    " Parcels.NewSCCost AS PNewSCCost, Parcels.Cost AS PCost, Parcels.NewCost AS PNewCost,\n"
    " 1E-6 AS ChangeCost, Parcels.Payer, 1E-6 AS PRate, 1E-6 AS PNewRate, 1E-6 AS PSbor,\n"
    " 1E-6 AS PNewSbor, 1E-6 AS ChangeRub, Parcels.Note, Parcels.CadastralNo2, Parcels.Note2,\n"
    " Parcels.ParentCadastralNo, Parcels.CodeCalc, Parcels.NameCodeCalc, Parcels.CodeVidaRazrIsp,\n"
    " Parcels.InnerCadastralNos, Parcels.InnerNames, Parcels.InnerDests, Zors.Name AS ZorName,\n"
    " Parcels.ZorID, Parcels.DateSaveXML, Parcels.DocNoXML, Parcels.DocNameXML, Parcels.DocDateXML\n"
    "FROM Parcels\n"
    " LEFT JOIN VRIs ON VRIs.ID = Parcels.VRIsID\n"
    " LEFT JOIN Posels ON Posels.ID = Parcels.PoselsID\n"
    " LEFT JOIN MOs ON MOs.ID = Posels.MOsID\n"
    " LEFT JOIN Zors ON Zors.ID = Parcels.ZorID");

// The aggregate datasets' stored texts carry 1E-6 in place of their sums: their tabs replace
// the text with the query that computes them.
const QString RatesSql = QStringLiteral(
    "SELECT Rates.rowid AS RowID, Rates.VRIsID, VRIs.\"No\" AS VRIsNo, Rates.MOsID, VRIs.Name,\n"
    " VRIs.CategoryID, Rates.NewRate, Rates.Rate, 1E-6 AS Sbor, 1E-6 AS NewSbor, 1E-6 AS ChangeRub,\n"
    " 1E-6 AS ChangeRaz, 1E-6 AS MinSCCost, 1E-6 AS MaxSCCost, 1E-6 AS AVSCCost,\n"
    " 1E-6 AS MinNewSCCost, 1E-6 AS MaxNewSCCost, 1E-6 AS AVNewSCCost, 1E-6 AS PricedArea, 1E-6 AS VRIsArea\n"
    "FROM Rates LEFT JOIN VRIs ON VRIs.ID = Rates.VRIsID\n"
    "WHERE Rates.MOsID = 0\n"
    "ORDER BY VRIs.\"No\"");

// KLADR is a constant null here because the query takes no such column from MOs, while the field
// list in mos() still declares the field and needs a column to bind to. There is no join and no
// filter, so every municipality is listed, including one without settlements or plots.
const QString MOsSql = QStringLiteral(
    "SELECT MOs.ID, MOs.Name, 1E-6 AS Sbor, 1E-6 AS NewSbor, 1E-6 AS ChangeRub, 1E-6 AS ChangeRaz,\n"
    " NULL AS KLADR, 1E-6 AS MinSCCost, 1E-6 AS MaxSCCost, 1E-6 AS AVSCCost, 1E-6 AS MinNewSCCost,\n"
    " 1E-6 AS MaxNewSCCost, 1E-6 AS AVNewSCCost, 1E-6 AS PricedArea, 1E-6 AS MOsArea\n"
    "FROM MOs\n"
    "ORDER BY MOs.Name");

// Name is the municipality's name, not the settlement's; the settlement is identified by its KLADR
// code and gets its readable text from the calculated KLADRAddress field. The LEFT JOIN keeps a
// settlement whose MOsID matches no municipality, with a null Name. CountParcels is held by an
// integer 0 and not by 1E-6, in keeping with its Integer field.
const QString PoselsSql = QStringLiteral(
    "SELECT Posels.ID, Posels.MOsID, MOs.Name, Posels.KLADR, 1E-6 AS Sbor, 1E-6 AS NewSbor,\n"
    " 1E-6 AS ChangeRub, 1E-6 AS ChangeRaz, 1E-6 AS MinSCCost, 1E-6 AS MaxSCCost, 1E-6 AS AVSCCost,\n"
    " 1E-6 AS MinNewSCCost, 1E-6 AS MaxNewSCCost, 1E-6 AS AVNewSCCost, 1E-6 AS PricedArea, 1E-6 AS PoselsArea,\n"
    " 0 AS CountParcels\n"
    "FROM Posels LEFT JOIN MOs ON MOs.ID = Posels.MOsID\n"
    "ORDER BY Posels.KLADR");

// One soil refers to the PriznakiDop table six times, so the table is joined six times, each under
// its own alias; a single join could deliver just one of the six names. With PriznID1 = 3 and
// PriznID2 = 5, Prizn1Name comes from the row with ID 3 and Prizn2Name from the row with ID 5.
// LEFT joins keep a soil whose codes are partly empty. A further attribute would need a join and a
// name column here as well as a higher loop limit in regPochvy().
const QString RegPochvySql =
    QStringLiteral("SELECT RegPochvy.*, Pochvy.Name AS PochvaName, Litology.Stroenie AS LitologyName,\n"
                   " PriznakiPrigodn.Priznak AS PriznakPrigodnName, PriznakiDop.Priznak AS Prizn1Name,\n"
                   " PriznakiDop2.Priznak AS Prizn2Name, PriznakiDop3.Priznak AS Prizn3Name,\n"
                   " PriznakiDop4.Priznak AS Prizn4Name, PriznakiDop5.Priznak AS Prizn5Name,\n"
                   " PriznakiDop6.Priznak AS Prizn6Name\n"
                   "FROM RegPochvy\n"
                   " LEFT JOIN Pochvy ON Pochvy.ID = RegPochvy.PochvaID\n"
                   " LEFT JOIN Litology ON Litology.ID = RegPochvy.LitologyID\n"
                   " LEFT JOIN PriznakiPrigodn ON PriznakiPrigodn.ID = RegPochvy.PriznakPrigodnID\n"
                   " LEFT JOIN PriznakiDop ON PriznakiDop.ID = RegPochvy.PriznID1\n"
                   " LEFT JOIN PriznakiDop AS PriznakiDop2 ON PriznakiDop2.ID = RegPochvy.PriznID2\n"
                   " LEFT JOIN PriznakiDop AS PriznakiDop3 ON PriznakiDop3.ID = RegPochvy.PriznID3\n"
                   " LEFT JOIN PriznakiDop AS PriznakiDop4 ON PriznakiDop4.ID = RegPochvy.PriznID4\n"
                   " LEFT JOIN PriznakiDop AS PriznakiDop5 ON PriznakiDop5.ID = RegPochvy.PriznID5\n"
                   " LEFT JOIN PriznakiDop AS PriznakiDop6 ON PriznakiDop6.ID = RegPochvy.PriznID6\n"
                   "ORDER BY RegPochvy.Code");

// The filter on ZorID = 0 keeps the first opening from reading the whole table, as this dataset
// has tag 0 and is opened with its stored text. SCCost already arrives through ZorPochvy.*;
// multiplying it by 1 yields the same number again as an expression named Cost, which stays null
// when SCCost is null. The other columns are looked up through RegPochvaID and ZorID, and the LEFT
// joins keep a row whose link finds nothing.
const QString ZorPochvySql = QStringLiteral(
    "SELECT ZorPochvy.*, Zors.Name AS ZorsName, Zors.KLADR, RegPochvy.Code, RegPochvy.Description,\n"
    " RegPochvy.PercentGl, RegPochvy.ZI, (ZorPochvy.SCCost * 1) AS Cost\n"
    "FROM ZorPochvy\n"
    " LEFT JOIN RegPochvy ON RegPochvy.ID = ZorPochvy.RegPochvaID\n"
    " LEFT JOIN Zors ON Zors.ID = ZorPochvy.ZorID\n"
    "WHERE ZorPochvy.ZorID = 0\n"
    "ORDER BY RegPochvy.Code");

// Passes two land fields to the project table's common definition, so that the shared fields are
// not repeated here. KLADRAddress is calculated and names no column; Category is stored under its
// own name.
LandDataSetDef projectData() {
    return db::ProjectDataSetDef({
        {"KLADRAddress", String, 50, {}, 0, {}, {}, D, 0, CALC},
        {"Category", Integer, 0, {}, 0, {}, {}, D, 0, 0, W},
    });
}

// A field that is stored names its column in Parcels: W stands for a column of the same name, and
// a text is given where the query uses an alias, as PSCCost goes to SCCost and PNewCost to
// NewCost. SegmentNo, CategoryID, KLADR, MOsName and ZorName belong to joined tables and name no
// column; what the plot itself stores are the links VRIsID, PoselsID and ZorID. Three fields also
// carry an explicit component name (such as adsParcelsPoselsKLADR) that differs from dataset name
// plus field name, and code that looks fields up by component name depends on that spelling.
LandDataSetDef parcels() {
    return {
        "adsParcels",
        1,
        ParcelsSql,
        "Parcels",
        "ID",
        "ID",
        false,
        {
            {"ID", AutoInc, 0, {}, 0, {}, {}, D, 0, H},
            runningNumber(),
            {"CadastralNo", String, 40, "Кадастровый номер", 20, {}, {}, C, 0, REQ, W},
            {"CadastralBlock", String, 40, "Кадастровый||квартал", 16, {}, {}, D, 0, 0, W},
            {"ParcelsName", String, 255, "Наименование", 30, {}, {}, D, 1, 0, "Name", "adsParcelsName"},
            {"RazrIsp", String, 255, "Разрешенное||использование||по справочнику", 20, {}, {}, D, 1, 0, W},
            {"RazrIspDoc", String, 255, "Разрешенное||использование||по документу", 20, {}, {}, D, 1, 0, W},
            {"Right", String, 255, "Сведения||о правах", 20, {}, {}, D, 1, 0, W},
            {"VRIsID", Integer, 0, "ВРИ", 0, {}, {}, D, 0, H, W},
            {"SegmentNo", Integer, 0, "Номер||сегмента", 10, {}, {}, C, 1},
            {"CategoryID", Integer, 0, "Катего-||рия", 8, {}, {}, C, 1},
            {"Address", String, 255, "Адрес участка", 40, {}, {}, D, 0, 0, W},
            {"Elaboration", String, 255, "Местоположение||(свободное описание)", 40, {}, {}, D, 1, 0, W},
            {"Other", String, 255, "Другое", 40, {}, {}, D, 1, 0, W},
            {"MOsID", Integer, 0, {}, 0, {}, {}, D, 0, H},
            {"MOsName", String, 150, "Муниципальное образование", 40, {}, {}, D, 0, RO},
            {"PoselsID", Integer, 0, {}, 0, {}, {}, D, 0, H, W},
            {"KLADR",
             String,
             20,
             "КЛАДР||населенного||пункта",
             16,
             {},
             {},
             C,
             1,
             0,
             {},
             "adsParcelsPoselsKLADR"},
            {"AddrPosel", String, 52, "Населенный пункт", 40, {}, {}, D, 0, CALC, {}, "adsParcelsPoselsAddr"},
            {"Area", Float, 0, "Площадь ЗУ||(м2)", 14, F2, "+##########.##", D, 1, 0, W},
            {"PSCCost", Float, 0, "УПКС ЗУ||действующий||(руб./м2)", 15, F4, "+##########.####", D, 1, 0,
             "SCCost"},
            {"PNewSCCost", Float, 0, "УПКС ЗУ||планируемый||(руб./м2)", 15, F4, "+##########.####", D, 1, 0,
             "NewSCCost"},
            {"PCost", Float, 0, "КС ЗУ||действующая||(руб.)", 15, F4, {}, D, 1, 0, "Cost"},
            {"PNewCost", Float, 0, "КС ЗУ||планируемая||(руб.)", 15, F4, {}, D, 1, 0, "NewCost"},
            {"ChangeCost", Float, 0, "Изменение||(раз)", 11, F2, {}, C, 0, RO},
            {"Payer", Boolean, 0, "Плательщик||налога", 12, {}, {}, C, 1, 0, W, {}, "Да;Нет"},
            {"PRate", Float, 0, "Ставка ЗН||действующая||(%)", 14, F2, {}, C, 0, RO},
            {"PNewRate", Float, 0, "Ставка ЗН||планируемая||(%)", 14, F2, {}, C, 0, RO},
            {"PSbor", Float, 0, "Потенциал||cбора ЗН||действующий||(руб.)", 14, "0;-0;#", {}, D, 0, RO},
            {"PNewSbor", Float, 0, "Потенциал||cбора ЗН||планируемый||(руб.)", 14, "0;-0;#", {}, D, 0, RO},
            {"ChangeRub", Float, 0, "Изменение||(руб.)", 12, F2, {}, D, 0, RO},
            {"Note", String, 255, "Примечание", 60, {}, {}, D, 1, 0, W},
            {"CadastralNo2", String, 40, "Кадастровый номер", 20, {}, {}, D, 10, 0, W},
            {"Note2", String, 255, "Доп. информация", 60, {}, {}, D, 1, 0, W},
            {"ParentCadastralNo",
             String,
             40,
             "Кадастровый номер||единого||землепользования",
             20,
             {},
             {},
             C,
             1,
             0,
             W},
            {"CodeCalc", String, 10, "Код||расчета", 0, {}, {}, C, 1, 0, W},
            {"NameCodeCalc", String, 160, "Наименование вида||использования", 40, {}, {}, D, 0, RO, W},
            {"CodeVidaRazrIsp", String, 10, "Код вида||разр. исп.", 0, {}, {}, C, 1, 0, W},
            {"InnerCadastralNos", String, 255, "Кадастровые номера", 30, {}, {}, D, 1, 0, W},
            {"InnerNames", String, 255, "Наименования", 30, {}, {}, D, 1, 0, W},
            {"InnerDests", String, 255, "Назначения", 30, {}, {}, D, 1, 0, W},
            {"ZorName", String, 255, "Наименование||землепользования", 30, {}, {}, D, 1},
            {"ZorID", Integer, 0, {}, 0, {}, {}, D, 0, H, W},
            {"DateSaveXML", DateTime, 0, "Дата||выгрузки", 12, Date, {}, D, 1, 0, W},
            {"DocNoXML", String, 40, "№ документа", 20, {}, {}, D, 1, 0, W},
            {"DocNameXML", String, 255, "Наименование документа", 40, {}, {}, D, 1, 0, W},
            {"DocDateXML", DateTime, 0, "Дата||документа", 12, Date, {}, D, 1, 0, W},
        }};
}

// Rows are written back by SQLite's rowid: the key column of the table is rowid, and the dataset
// finds its value in the field RowID, so the query has to keep selecting it under that alias. Rate
// and NewRate are the two fields with a column to write to; the land use's number, name and
// category come from VRIs, and the sums come from the query. Dolya and NewDolya are calculated
// from the totals held in Tdm, so those totals must be current before the shares are.
LandDataSetDef rates() {
    return {"adsRates",
            1,
            RatesSql,
            "Rates",
            "rowid",
            "RowID",
            true,
            concat(concat(
                       {
                           // The rates' row id: a rate row has no key column of its own.
                           {"RowID", Integer, 0, {}, 0, {}, {}, D, 0, H},
                           {"VRIsID", Integer},
                           {"VRIsNo", Byte, 0, "Номер||сегмента", 10, {}, {}, C},
                           {"MOsID", Integer},
                           {"Name", String, 255, "Наименование вида использования", 70, {}, {}, D, 0, RO},
                           {"CategoryID", Integer},
                           {"NewRate", Float, 0, NewF, 14, F4, {}, C, 0, 0, W},
                           {"Rate", Float, 0, CurF, 14, F4, {}, C, 0, 0, W},
                           {"Sbor", Float, 0, Cur, 14, "0,000.0000;-0,000.0000,;#", {}, D, 0, RO},
                           {"NewSbor", Float, 0, New, 14, ",0.0000;-0.0000;#", {}, D, 0, RO},
                           {"ChangeRub", Float, 0, "Изменение||потенциала, руб.", 16, F4, {}, D, 0, RO},
                           {"ChangeRaz", Float, 0, "Изменение||потенциала, раз.", 16, F2, {}, C, 0, RO},
                       },
                       costRangeFields(RO)),
                   {
                       {"VRIsArea", Float, 0, "Площадь||участков||(м2)", 16, F2, {}, D, 0, RO},
                       {"Dolya", Float, 0, CurF, 14, F2, {}, D, 0, CALC},
                       {"NewDolya", Float, 0, NewF, 14, F2, {}, D, 0, CALC},
                   })};
}

// Name is the one field that names a column of MOs, so an edited name is the one value with a
// place to be stored. The cost fields are built with 0 and so are not marked read-only, unlike
// those of rates and settlements, but they name no column either.
LandDataSetDef mos() {
    return {"adsMOs",
            1,
            MOsSql,
            "MOs",
            "ID",
            "ID",
            true,
            concat(concat(
                       {
                           {"ID", AutoInc, 0, {}, 0, {}, {}, D, 0, RO},
                           runningNumber(),
                           {"Name", String, 150, "Наименование", 40, {}, {}, D, 0, 0, W},
                           {"Sbor", Float, 0, Cur, 16, F4, {}, D, 0, RO},
                           {"NewSbor", Float, 0, New, 16, F4, {}, D, 0, RO},
                           {"ChangeRub", Float, 0, "Изменение||потенциала, руб.", 16, F4, {}, D, 0, RO},
                           {"ChangeRaz", Float, 0, "Изменение||потенциала, раз.", 16, F2, {}, C},
                           {"KLADR", String, 20, {}, 0, {}, {}, C},
                       },
                       costRangeFields(0)),
                   {
                       {"MOsArea", Float, 0, "Площадь||участков||(м2)", 16, F2},
                   })};
}

// MOsID and KLADR are what a settlement stores. Name belongs to the joined municipality and
// changes with MOsID, and KLADRAddress is calculated, so neither names a column. The sums and the
// plot count come from the tab's own query, which has to return the same aliases as PoselsSql.
LandDataSetDef posels() {
    return {
        "adsPosels",
        1,
        PoselsSql,
        "Posels",
        "ID",
        "ID",
        true,
        concat(
            concat(
                {
                    {"ID", AutoInc, 0, {}, 0, {}, {}, D, 0, RO},
                    runningNumber({}), // the settlements' number has no display format of its own
                    {"MOsID", Integer, 0, {}, 0, {}, {}, D, 0, 0, W},
                    {"Name", String, 150, "Наименование муниципального||образования", 40, {}, {}, D, 1},
                    {"KLADR", String, 20, "КЛАДР||населенного||пункта", 15, {}, {}, C, 10, 0, W},
                    {"KLADRAddress", String, 60, "Наименование населенного||пункта", 40, {}, {}, D, 0, CALC},
                    {"Sbor", Float, 0, Cur, 16, F4},
                    {"NewSbor", Float, 0, New, 16, F4},
                    {"ChangeRub", Float, 0, "Изменение||потенциала, руб.", 16, F4, {}, D, 0, RO},
                    {"ChangeRaz", Float, 0, "Изменение||потенциала, раз.", 16, F2, {}, C, 0, RO},
                },
                costRangeFields(RO)),
            {
                {"PoselsArea", Float, 0, "Площадь||участков||(м2)", 16, F2, {}, D, 0, RO},
                {"CountParcels", Integer, 0, "Количество||участков", 12, "0;-0;#", {}, D, 0, RO},
            })};
}

// Works directly on the VRIs table, whereas adsRates edits rows of Rates: a value changed here is
// written to the land use itself and not to one municipality's rate. Just the land uses of
// category 2 are listed, and Rate and NewRate are the two fields with a column to write to; the
// number and name are read-only.
LandDataSetDef maxRates() {
    return {"adsMaxRates",
            1,
            "SELECT *\nFROM VRIs\nWHERE CategoryID = 2\nORDER BY VRIs.\"No\"",
            "VRIs",
            "ID",
            "ID",
            true,
            {
                {"ID", AutoInc, 0, {}, 0, {}, {}, D, 0, RO},
                {"CategoryID", Integer},
                {"No", Byte, 0, "Номер||сегмента", 10, {}, {}, C, 0, RO},
                {"Name", String, 255, "Наименование вида использования", 70, {}, {}, D, 0, RO},
                {"Rate", Float, 0, CurF, 14, F4, {}, C, 0, 0, W},
                {"NewRate", Float, 0, NewF, 14, F4, {}, C, 0, 0, W},
            }};
}

// The list starts with five fixed fields and grows by three for each kind of indicator, giving 5 +
// 17 * 3 = 56 fields. Since the query is SELECT *, the Dictionary table itself has to hold columns
// with exactly the names generated below.
LandDataSetDef dictionary() {
    LandDataSetDef def{"adsDictionary",
                       0,
                       "SELECT *\nFROM Dictionary",
                       "Dictionary",
                       "ID",
                       "ID",
                       false,
                       {
                           {"ID", AutoInc, 0, {}, 0, {}, {}, D, 0, RO},
                           {"CategoryID", Integer, 0, {}, 0, {}, {}, D, 0, 0, W},
                           {"KLADR", String, 20, "КЛАДР", 0, {}, {}, D, 11, 0, W},
                           {"Address", String, 255, "Регион/Район/Город", 40, {}, {}, D, 1, 0, W},
                           {"Name", String, 255, {}, 0, {}, {}, D, 0, 0, W},
                       }};
    // The 17 kinds of indicator, each with its minimum, average and maximum.
    for (int n = 1; n <= 17; ++n) {
        const QString k = QString::number(n);
        // The number is part of both the field name and the title: n = 3 adds Min3, Av3 and Max3,
        // in that order. W ties each of them to the column of the same name, so a changed prefix
        // would no longer find its column.
        def.fields.push_back({"Min" + k, Float, 0, "Мин. " + k, 0, {}, {}, C, 0, 0, W});
        def.fields.push_back({"Av" + k, Float, 0, "Среднее " + k, 0, {}, {}, C, 0, 0, W});
        def.fields.push_back({"Max" + k, Float, 0, "Макс. " + k, 0, {}, {}, C, 0, 0, W});
    }
    return def;
}

// Combines three groups in display order: the soil with its classifier codes and names, the six
// additional attributes, and the humus, clay and cost figures. That makes 10 + 6 * 2 + 5 = 27
// fields. Each code is stored in RegPochvy, while the name beside it comes from a join and names
// no column.
LandDataSetDef regPochvy() {
    // Returns the pair of fields for one additional attribute. For n = 2 these are PriznID2, the
    // stored code, and Prizn2Name, the text the query takes from the alias PriznakiDop2. The names
    // have to agree with the numbering in RegPochvySql.
    auto prizn = [](int n) {
        const QString k = QString::number(n);
        return std::vector<LandFieldDef>{
            {"PriznID" + k, SmallInt, 0, "Код дополнитель-||ного признака " + k, 6, "#", {}, C, 1, 0, W},
            {"Prizn" + k + "Name", String, 100, "Дополнительный||признак " + k, 25},
        };
    };
    std::vector<LandFieldDef> fields{
        {"ID", AutoInc, 0, {}, 0, {}, {}, D, 0, RO},
        runningNumber(),
        {"Code", String, 14, "Код почвы", 10, {}, {}, C, 10, 0, W},
        {"Description", String, 255, "Описание почвы", 50, {}, {}, D, 1, 0, W},
        {"PochvaID", SmallInt, 0, "Код типа почвы", 6, "#", {}, C, 10, 0, W},
        {"PochvaName", String, 100, "Тип почвы", 40},
        {"LitologyID", SmallInt, 0, "Код литологичес-||кого строения", 6, "#", {}, C, 10, 0, W},
        {"LitologyName", String, 255, "Литологическое строение", 60},
        {"PriznakPrigodnID", SmallInt, 0, "Код пригодности", 6, "#", {}, C, 1, 0, W},
        {"PriznakPrigodnName", String, 70, "Пригодность", 30},
    };
    // The limit of 6 matches the six PriznID joins of RegPochvySql. The list is moved into concat,
    // so its result has to be assigned back: the moved-from list can no longer be relied on for
    // its contents.
    for (int n = 1; n <= 6; ++n)
        fields = concat(std::move(fields), prizn(n));
    fields = concat(
        std::move(fields),
        {
            {"PercentG", Float, 0, "Содержание гумуса||(%)", 8, "0.#;-0.#;#", "+#.#", D, 1, 0, W},
            {"HeightG", SmallInt, 0, "Мощность гумусо-||вого горизонта (см)", 8, "#", "+###", D, 1, 0, W},
            {"PercentGl", SmallInt, 0, "Содержание||глины (%)", 8, "#", "+##", D, 1, 0, W},
            {"ZI", Currency, 0, "Затраты на||известкование||руб./га", 12, {}, "+######.##", D, 1, 0, W},
            {"ZO",
             Currency,
             0,
             "Затраты на||эксплуатацию||осушительных||систем (руб./га)",
             12,
             {},
             "+######.##",
             D,
             1,
             0,
             W},
        });
    // Moves the finished list into the definition, so `fields` must not be read after this point.
    return {"adsRegPochvy", 0, RegPochvySql, "RegPochvy", "ID", "ID", true, std::move(fields)};
}

// Builds a two-column lookup list, the code and its text. The names are put into the SQL unquoted,
// so they must be plain identifiers fixed in the code and not SQL keywords. For Litology with
// column Stroenie and order ID the text becomes "SELECT ID, Stroenie FROM Litology ORDER BY ID".
// The column name serves twice, in the query and as the field name, which keeps the two in step.
// The base table and its key column are left empty and no field names a column, as the list is
// there to be read.
LandDataSetDef classifier(const QString& component, const QString& table, const QString& column, int size,
                          const QString& order) {
    return {component,
            0,
            "SELECT ID, " + column + " FROM " + table + " ORDER BY " + order,
            {},
            {},
            "ID",
            true,
            {
                {"ID", SmallInt},
                {column, String, size},
            }};
}

// Name and KLADR are stored; KLADRAddress is calculated and has no column. The query gives no
// ORDER BY, so code must not count on the order of the rows. Both stored columns also appear in
// the soils list, where ZorPochvySql joins them as ZorsName and KLADR.
LandDataSetDef zors() {
    return {"adsZors",
            0,
            "SELECT * FROM Zors",
            "Zors",
            "ID",
            "ID",
            true,
            {
                {"ID", AutoInc, 0, {}, 0, {}, {}, D, 0, RO},
                runningNumber(),
                {"Name", String, 255, "Название", 50, {}, {}, D, 0, 0, W},
                {"KLADR", String, 20, {}, 0, {}, {}, D, 0, 0, W},
                {"KLADRAddress", String, 100, "Адрес", 50, {}, {}, D, 0, CALC},
            }};
}

// A row stores its links ZorID and RegPochvaID, the zone, area, suitability, SCCost and ZOR. Code,
// Description and PercentGl are looked up from the soil, and ZorsName and KLADR from the land
// user, so these five name no column. Cost repeats SCCost from the query and is read-only, which
// leaves SCCost as the one place to change the value. Code and Description have explicit component
// names that include RegPochva, and lookups by component name have to use those.
LandDataSetDef zorPochvy() {
    // A region's land users hold hundreds of thousands of soils: read in pages by key.
    return {"adsZorPochvy",
            0,
            ZorPochvySql,
            "ZorPochvy",
            "ID",
            "ID",
            false,
            {
                {"ID", AutoInc, 0, {}, 0, {}, {}, D, 0, RO},
                runningNumber(),
                {"ZorID", Integer, 0, {}, 0, {}, {}, D, 0, H, W},
                {"RegPochvaID", Integer, 0, "Код почвы", 0, {}, {}, C, 0, 0, W},
                {"AgroZoneNo", SmallInt, 0, "Агропод-||зона", 10, {}, {}, C, 1, 0, W},
                {"Code", String, 14, "Код почвы", 10, {}, {}, C, 10, 0, {}, "adsZorPochvyRegPochvaCode"},
                {"Description",
                 String,
                 255,
                 "Описание почвы",
                 60,
                 {},
                 {},
                 D,
                 0,
                 0,
                 {},
                 "adsZorPochvyRegPochvaDescription"},
                {"PercentGl", SmallInt, 0, "Содержание||глины (%)", 8, "0.##;-0.##;#"},
                {"Area", Float, 0, "Площадь||га", 0, "0.00####;-0.00####;#", "+#########.######", D, 1, 0, W},
                {"CalcPrigodn", SmallInt, 0, "Пригодность||(расчетная)", 12, {}, {}, C, 1, 0, W},
                {"SCCost", Currency, 0, "УПКСЗ||(руб./га)", 12, F4, {}, D, 1, 0, W},
                {"Cost", Currency, 0, "УПЗР||(руб./га)", 12, F4, {}, D, 1, RO},
                {"ZOR", Byte, 0, "ЗОР", 0, "#", {}, C, 1, 0, W},
                {"ZorsName", String, 255, "Название||землепользования", 30, {}, {}, D, 10},
                {"KLADRAddress", String, 150, "Район по КЛАДР", 30, {}, {}, D, 0, CALC},
                {"KLADR", String, 20, "КЛАДР района,||городского||округа", 16, {}, {}, D, 10},
            }};
}

} // namespace

// The order of the entries is the order in which the datasets are visited on opening, and it
// matches the order of the members declared in Tdm. A new dataset needs an entry here and a member
// there.
const std::vector<LandDataSetDef>& LandDataSetDefs() {
    // Built on the first call and then kept until the program ends, so references and pointers
    // into the list stay valid and later calls cost nothing. The builders copy the SQL constants
    // above, which are themselves initialised at program start; the first call therefore belongs
    // after main has begun, not in the initialiser of a global object in another source file.
    static const std::vector<LandDataSetDef> defs{
        projectData(),
        parcels(),
        rates(),
        mos(),
        posels(),
        maxRates(),
        dictionary(),
        regPochvy(),
        classifier("adtPochvy", "Pochvy", "Name", 100, "Name"),
        classifier("adtLitology", "Litology", "Stroenie", 255, "ID"),
        classifier("adtPriznakiPrigodn", "PriznakiPrigodn", "Priznak", 70, "ID"),
        // No persistent fields: its columns are taken from the query.
        {"adtPriznakiDop", 0, "SELECT * FROM PriznakiDop ORDER BY ID", {}, {}, "ID", true, {}},
        zors(),
        zorPochvy(),
    };
    return defs;
}
