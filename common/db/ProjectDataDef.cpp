/*
 * Builds the definition of the one dataset over ProjectData: the shared columns are written out as
 * a table of literals, and the calling program's own fields are added behind them. Nothing here
 * touches a database; the function only returns the description by value.
 */
#include "common/db/ProjectDataDef.h"

namespace db {

using namespace defs;

// An empty programFields gives the shared fields alone. The list is copied, so the caller may drop
// its vector afterwards.
DataSetDef ProjectDataSetDef(const std::vector<FieldDef>& programFields) {
    // The initializers go by position, so a value left out or added in the middle shifts those
    // after it. The query names rowid explicitly because * does not return SQLite's implicit row
    // ID; its alias RowID has to stay the same as the name of the first field below.
    DataSetDef def{
        "adtProjectData",
        0,
        "SELECT rowid AS RowID, * FROM ProjectData",
        "ProjectData",
        "rowid",
        "RowID",
        true,
        {
            {"RowID", Integer, 0, {}, 0, {}, {}, D, 0, H},
            {"KLADR", String, 13, {}, 0, {}, {}, D, 0, 0, W},
            {"DateStart", DateTime, 0, "Дата начала||работ", 12, Date, {}, D, 0, 0, W},
            // Named as the export dialog names it, so that a refused day says which one.
            {"Date", DateTime, 0, "Дата определения||кадастровой стоимости", 0, Date, {}, D, 0, 0, W},
            {"NDoc",
             String,
             45,
             "Номер документа,||удостоверяющего||кадастровую||стоимость",
             20,
             {},
             {},
             D,
             0,
             0,
             W},
            {"NameDoc",
             String,
             100,
             "Наименование документа||удостоверяющего оценку",
             40,
             {},
             {},
             D,
             0,
             0,
             W},
            {"DateDoc", DateTime, 0, "Дата||документа||удостоверяющего||оценку", 16, Date, {}, D, 0, 0, W},
            {"SenderKod", String, 12, "Код||отправителя", 0, {}, {}, D, 0, 0, W},
            {"SenderName", String, 255, "Наименование отправителя", 40, {}, {}, D, 0, 0, W},
            {"Appointment", String, 50, "Должность отправителя", 30, {}, {}, D, 0, 0, W},
            {"FIO", String, 100, "ФИО отправителя", 40, {}, {}, D, 0, 0, W},
            {"EMail", String, 60, "Электронная почта||отправителя", 20, {}, {}, D, 0, 0, W},
            {"Telephone", String, 50, "Телефон отправителя", 20, {}, {}, D, 0, 0, W},
            {"RecipientKod", String, 12, "Код||получателя", 0, {}, {}, D, 0, 0, W},
            {"RecipientName", String, 255, "Наименование получателя", 30, {}, {}, D, 0, 0, W},
            {"LenSCCost", Byte, 0, {}, 0, {}, {}, L, 0, 0, W},
            {"LenCost", Byte, 0, {}, 0, {}, {}, L, 0, 0, W},
            {"LenRate", Byte, 0, {}, 0, {}, {}, L, 0, 0, W},
            {"LenSbor", Byte, 0, {}, 0, {}, {}, L, 0, 0, W},
            {"DivideXMLReg", Byte, 0, {}, 0, {}, {}, D, 0, 0, W},
            {"BreakKvartal", Boolean, 0, {}, 0, {}, {}, D, 0, 0, W},
            {"XMLDateFmt", String, 50, {}, 0, {}, {}, D, 0, 0, W},
            // Wide enough for a password hash.
            {"sAdmPass", String, 255, {}, 0, {}, {}, D, 0, 0, W},
            {"sUser", String, 255, {}, 0, {}, {}, D, 0, 0, W},
            {"sUserPass", String, 255, {}, 0, {}, {}, D, 0, 0, W},
            {"sAdmin", String, 255, {}, 0, {}, {}, D, 0, 0, W},
        }};
    // The program's fields keep their own order and come after the shared ones. Names are not
    // compared here: a programFields entry called KLADR, for instance, would stand in the list a
    // second time.
    def.fields.insert(def.fields.end(), programFields.begin(), programFields.end());
    return def;
}

} // namespace db
