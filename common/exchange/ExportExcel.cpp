/*
 * Writes a grid to Excel, as one workbook or as numbered parts. Both ways settle a path, ask
 * CanReplaceExcelFile about it and leave the writing to RunGridWorkbook under the same row limit.
 * The parts loop hands folder, title and next record to each part by reference, so one part's
 * results steer the next.
 */
#include "common/exchange/ExportExcel.h"

#include "common/db/DataSet.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"

#include <QDir>

namespace {

const QString kBuildingFilter = QStringLiteral("Файлы Excel (*.xls;*.xlsx)|*.xls;*.xlsx");

int RecordCount(TVantDBGrid* grid) {
    return grid && grid->GetDataSource() ? grid->GetDataSource()->recordCount() : 0;
}

} // namespace

bool StartExcelExport(const QString& fileName, TVantDBGrid* grid, const QString& folder, SetupSheetProc setup) {
    if (!grid || !grid->GetDataSource()) return false;
    if (RecordCount(grid) > kBuildingExcelRows) {
        AppMessageBox(QStringLiteral("Количество строк в таблице не должно превышать %1.\r\nОтфильтруйте таблицу и "
                                     "повторите команду.")
                          .arg(kBuildingExcelRows),
                      AppMsg::Information);
        return false;
    }
    QString name = fileName;
    QString chosenFolder;
    const QString path = folder.isEmpty() ? ChooseExcelFile(name, chosenFolder, kBuildingFilter, QStringLiteral("xls"))
                                          : QDir::fromNativeSeparators(folder) + fileName + QStringLiteral(".xls");
    if (path.isEmpty() || !CanReplaceExcelFile(path)) return false;
    // Larger tables were refused above, so one workbook takes every row and the advanced value is
    // not read again.
    int start = 1;
    return RunGridWorkbook(path, *grid, setup, start, kBuildingExcelRows);
}

bool ExportGridPartToExcel(QString& title, int part, TVantDBGrid* grid, SetupSheetProc setup, QString& folder,
                           int& firstRecNo) {
    if (!grid || !grid->GetDataSource()) return false;
    if (folder.isEmpty() && ChooseExcelFile(title, folder, kBuildingFilter, QStringLiteral("xls")).isEmpty())
        return false;
    // The folder is joined as it stands, so it must end with a separator: "D:/out/", title "List"
    // and part 2 give "D:/out/List 2.xls".
    const QString path = QDir::fromNativeSeparators(folder) + title + u' ' + QString::number(part) + QStringLiteral(".xls");
    if (!CanReplaceExcelFile(path)) return false;
    return RunGridWorkbook(path, *grid, setup, firstRecNo, kBuildingExcelRows);
}

bool ExportGridPartsToExcel(const QString& title, TVantDBGrid* grid, SetupSheetProc setup) {
    QString partTitle = title;
    QString folder;
    const int records = RecordCount(grid);
    int start = 1;
    // With 150000 records the parts start at 1, 65001 and 130001, and 150001 ends the loop. No
    // records, or no grid, give true without a file.
    for (int part = 1; start <= records; ++part)
        if (!ExportGridPartToExcel(partTitle, part, grid, setup, folder, start)) return false;
    return true;
}
