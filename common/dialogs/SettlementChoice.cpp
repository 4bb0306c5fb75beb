/*
 * Opens the one shared region tree under a grid cell and hands the picked code to the caller, and
 * judges address codes by the digits at fixed places in them. Both checks work on the code's text
 * alone, without looking anything up.
 */
#include "common/dialogs/SettlementChoice.h"

#include "common/grid/VantDBGrid.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/PopupPlacement.h"

#include <QTreeWidget>

namespace {

// The height of the region tree opened under a cell.
constexpr int kTreeHeight = 300;

// The three characters after the first two: "6600500000000" gives "005". A code too short to reach
// them gives an empty string.
QString district(const QString& code) {
    return code.mid(2, 3);
}

} // namespace

void ShowTreeUnderCell(TVantDBGrid* grid, const QString& code, std::function<void(const QString& code)> chosen) {
    if (!frmTreeKLADR || !grid) return;
    QRect cell = grid->CellRect(grid->Col(), grid->GetRow());
    cell.moveTopLeft(grid->mapToGlobal(cell.topLeft()));
    // Under the cell, or above it when the tree would not fit below it on the screen.
    frmTreeKLADR->setGeometry(
        PopupBeside(cell, QSize(cell.width(), kTreeHeight), ScreenAreaAt(cell.center(), grid, false)));
    // Set anew at each opening, so that a pick goes to the grid that opened the tree last.
    frmTreeKLADR->OnSelect = [chosen = std::move(chosen)](TfrmTreeKLADR*, const QString& picked, const QString&) {
        chosen(picked);
    };
    frmTreeKLADR->SelectKLADR(code);
    frmTreeKLADR->show();
    frmTreeKLADR->TreeKLADR->setFocus();
}

bool RefuseOtherDistrict(const QString& frameCode, const QString& code) {
    const QString chosen = district(frameCode);
    // A frame without a code, or with "000" for its district, restricts nothing.
    if (chosen.isEmpty() || chosen == QLatin1String("000") || chosen == district(code)) return false;
    AppMessageBox(QStringLiteral("Введите населенный пункт, отвечающий выбранному району!!!"), AppMsg::Error);
    return true;
}

// "6600500000000" passes by its six zeros and "6600000100000" by its district "000", while
// "6600500100000" meets neither test.
bool MayLoadSettlementsUnder(const QString& frameCode) {
    return frameCode.size() == 13 &&
           (frameCode.mid(5, 6) == QLatin1String("000000") || district(frameCode) == QLatin1String("000"));
}
