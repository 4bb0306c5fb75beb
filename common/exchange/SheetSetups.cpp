/*
 * Sets the page layout of the exported table sheets: each public routine passes its own constant
 * to apply, which overwrites the freeze, orientation, fit and title fields of the sheet's Page.
 * The other parameters stay unnamed because the layout depends on none of them.
 */
#include "common/exchange/SheetSetups.h"

namespace {

struct SheetSetup {
    int freezeRow; // the first cell that scrolls, counted from 1
    int freezeCol;
    int pagesWide;
    int pagesTall;
    int titleRow;     // the row repeated on every page
    int titleLastCol; // columns A to this one repeated on every page
};

// Turns positions counted from 1 into counts and indexes from 0: freezeRow 3 gives FreezeRows 2,
// so rows 1 and 2 stay in place, and titleLastCol 2 gives index 1, column B.
void apply(const SheetSetup& setup, excel::SheetLayout& sheet) {
    excel::PageSetup& page = sheet.Page;
    page.FreezeRows = setup.freezeRow - 1;
    page.FreezeCols = setup.freezeCol - 1;
    page.Landscape = true;
    page.FitWide = setup.pagesWide;
    page.FitTall = setup.pagesTall;
    page.TitleFirstRow = page.TitleLastRow = setup.titleRow - 1;
    page.TitleFirstCol = 0;
    page.TitleLastCol = setup.titleLastCol - 1;
}

// Values are matched to the fields by position and all are int, so reordering SheetSetup would
// still compile but change every layout.
constexpr SheetSetup kParcels{3, 3, 2, 10000, 3, 1};
// Shared by the MOs, Posels and Rates routines: a change here alters all three sheets.
constexpr SheetSetup kMOs{4, 3, 2, 10000, 3, 1};
constexpr SheetSetup kRegPochvy{3, 3, 2, 1000, 2, 2};
constexpr SheetSetup kZors{3, 2, 1, 10000, 2, 1};
constexpr SheetSetup kZorPochvy{4, 3, 1, 10000, 3, 1};

} // namespace

void SetupParcelsSheet(int, int, const TSaveExcelData&, excel::SheetLayout& sheet) {
    apply(kParcels, sheet);
}
void SetupMOsSheet(int, int, const TSaveExcelData&, excel::SheetLayout& sheet) {
    apply(kMOs, sheet);
}
void SetupPoselsSheet(int, int, const TSaveExcelData&, excel::SheetLayout& sheet) {
    apply(kMOs, sheet);
}
void SetupRatesSheet(int, int, const TSaveExcelData&, excel::SheetLayout& sheet) {
    apply(kMOs, sheet);
}
void SetupRegPochvySheet(int, int, const TSaveExcelData&, excel::SheetLayout& sheet) {
    apply(kRegPochvy, sheet);
}
void SetupZorsSheet(int, int, const TSaveExcelData&, excel::SheetLayout& sheet) {
    apply(kZors, sheet);
}
void SetupZorPochvySheet(int, int, const TSaveExcelData&, excel::SheetLayout& sheet) {
    apply(kZorPochvy, sheet);
}
