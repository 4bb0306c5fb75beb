// The objects tab of the building program over a region's objects, offscreen, in browse mode: the
// first rows after the tab is opened, a header click on the levy column, one edited cell posted
// with its row re-read, a filter on a computed column, a replace-all of the find dialog that moves
// a tenth of the objects to another group, the deletion of 100 000 shown objects, and, in the same
// run, the same query's keys read by SQLite alone.
//   bench_objects <work folder> [objects = 1000000]

#include "bench/BenchReport.h"
#include "bench/BuildingProgram.h"
#include "bench/ProcessSetUp.h"
#include "bench/RegionGenerator.h"
#include "bench/TabBench.h"
#include "building/BuildingsQuery.h"
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/dialogs/formFind.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>

namespace {

// Walks the objects tab through a chain of user actions on one generated database, timing each
// together with the repaint that follows. The order matters: the baseline is taken while the
// objects are still as generated, replace-all creates the group that the deletion then removes,
// and each filter is set before the reload that applies it. Checks between the steps compare the
// grid or the database with the expected counts and end the run with 1 on a mismatch. The figures
// already reported by then stay printed.
int ColumnOf(const TVantDBGrid& grid, const QString& field) {
    for (int col = 0; col < grid.GetColCount(); ++col)
        if (grid.Column(col).Field.FieldName == field) return col;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 1000000, "objects");
    if (!args) return 2;
    bench::RegionParameters region;
    region.plots = args->size; // objects
    try {
        const QString path = args->folder.filePath(QStringLiteral("region.oks"));
        bench::GenerateBuildingDatabase(path, region);
        bench::AddBuildingObjects(path, region);
        // Lives to the end of the try block, so it covers the replace-all and the deletion; the
        // texts it collects are checked after the replace-all.
        ScriptedMessageBoxes boxes; // every question answered yes
        if (!bench::StartBuildingProgram(path, args->folder, [] {
                // The global is assigned here because the replace-all step drives the dialog
                // through frmFind.
                frmFind = new TfrmFind(WndMain, TfrmFind::RunStop::ByButton);
                new TfrmBuildings(WndMain);
            }))
            return 1;
        frmBuildings->ApplyProjectData(region.region + QStringLiteral("00000000000"), -1);
        frmBuildings->tbEdit->setChecked(false); // browse mode: the computed columns shown
        WndMain->PageControl->setCurrentWidget(WndMain->tsBuildings);
        // Handles the events left by the tab switch now, so that they do not fall into the first
        // timing.
        QApplication::processEvents();

        const double firstRows = bench::Seconds([&] {
            frmBuildings->LoadTable();
            frmBuildings->FormShow();
            bench::Paint(frmBuildings->Grid);
        });
        bench::Report("first_rows_s", firstRows);
        // Built from default options, not from the tab's state, so the sort and filters below have
        // no bearing on it.
        const BuildingsQuery baselineQuery = BuildBuildingsQuery({});
        // Measured before the edit, the replace-all and the deletion change the database; reported
        // only at the end.
        const double baseline = bench::KeysSeconds(path, baselineQuery.sql, baselineQuery.params);
        db::TDataSet& objects = *dm->adsBuildings;
        TVantDBGrid& grid = *frmBuildings->Grid;
        bench::Report("sort_tax_s", bench::Seconds([&] {
                          // The column is looked up by its field name, so a change in the column
                          // order does not send the click elsewhere.
                          grid.FixedCellClick(ColumnOf(grid, QStringLiteral("Sbor")), grid.Header.TitleRow);
                          bench::Paint(frmBuildings->Grid);
                      }));
        // Sorting must reorder the rows without losing one, hence the count is checked along with
        // the field.
        if (grid.SortFieldName != QLatin1String("Sbor") || objects.recordCount() != region.plots) {
            std::fprintf(stderr, "the header click did not sort\n");
            return 1;
        }
        // The edited row is the middle one, 500000 of 1000000. The move itself is outside the
        // timing.
        objects.setRecNo(objects.recordCount() / 2);
        bench::Report("post_s", bench::Seconds([&] {
                          objects.edit();
                          objects.fieldByName(QStringLiteral("Note"))->setValue(QStringLiteral("проверено"));
                          objects.post();
                          bench::Paint(frmBuildings->Grid);
                      }));
        // The filter dialog's condition on a computed column, on the outer query.
        bench::Report("filter_s", bench::Seconds([&] {
                          // The text holds a placeholder and the value goes in FilterParams; the
                          // two must match in number and both be set before ReloadData.
                          frmBuildings->FilterText = QStringLiteral("\"Sbor\" > ?");
                          frmBuildings->FilterParams = {20000};
                          frmBuildings->ReloadData(true);
                          bench::Paint(frmBuildings->Grid);
                      }));
        // No rows, or all of them, would mean that the condition selected nothing useful and the
        // time says little.
        if (objects.recordCount() == 0 || objects.recordCount() >= region.plots) {
            std::fprintf(stderr, "the filter did not narrow the objects\n");
            return 1;
        }
        // Every object shown; a tenth of them are of group 3 and move to group 11.
        frmBuildings->FilterText.clear();
        // Cleared together with the text, which no longer has a placeholder for the value.
        frmBuildings->FilterParams.clear();
        frmBuildings->ReloadData(false);
        // Supplies group 11 as the picked group without a person at the screen; set before the
        // replacement button is clicked.
        frmBuildings->Pickers.Group = [] { return std::optional<int>(11); };
        frmBuildings->tbFindClick();
        frmFind->TabControl->setCurrentIndex(1);
        const int groupItem = frmFind->cbWhere->findText(QStringLiteral("Номер группы по МУ"));
        frmFind->cbWhere->setCurrentIndex(groupItem);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        Q_EMIT frmFind->cbWhere->activated(groupItem);
        frmFind->edPickListFind->setText(QStringLiteral("3"));
        frmFind->btPickListReplace->click();
        bench::Report("replace_all_s", bench::Seconds([&] {
                          frmFind->btReplaceAll->click();
                          bench::Paint(frmBuildings->Grid);
                      }));
        frmFind->close();
        // Counted through a separate connection, which sees what was committed to the database and
        // not what the grid holds.
        const qint64 moved = db::Connection(path).scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE VRIsNo = 11")).toLongLong();
        const QString expected = QStringLiteral("Поиск закончен! Произведено %1 замен.").arg(moved);
        // With 1000000 objects exactly 100000 must be in group 11, which also requires that the
        // group was empty before. A missing list item (-1 from findText) is caught here too, and
        // the list of texts is tested for emptiness before its last entry is read.
        if (groupItem < 0 || moved != region.plots / 10 || boxes.texts().isEmpty() || boxes.texts().last() != expected) {
            std::fprintf(stderr, "replace-all did not move the objects of group 3 (%lld moved)\n", static_cast<long long>(moved));
            return 1;
        }
        bench::Report("replaced_objects", double(moved), 0);
        // Narrows the grid to the objects just moved, since the deletion is meant for the shown
        // rows alone.
        frmBuildings->FilterText = QStringLiteral("\"VRIsNo\" = ?");
        frmBuildings->FilterParams = {11};
        frmBuildings->ReloadData(false);
        // Read before the deletion, after which the grid is expected to be empty.
        const int shown = objects.recordCount();
        bench::Report("delete_all_s", bench::Seconds([&] {
                          frmBuildings->tbDeleteAllClick();
                          bench::Paint(frmBuildings->Grid);
                      }));
        db::Connection check(path);
        const qint64 left = check.scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings")).toLongLong();
        // With 100000 of 1000000 shown, 900000 must remain. The test for 0 is needed because an
        // empty grid would satisfy the other two conditions with nothing deleted.
        if (shown == 0 || left != region.plots - shown || objects.recordCount() != 0) {
            std::fprintf(stderr, "delete-all did not delete the %d shown objects\n", shown);
            return 1;
        }
        bench::Report("deleted_objects", shown, 0);
        bench::Report("peak_rss_mb", bench::PeakRssMb(), 1);
        bench::Report("baseline_s", baseline);
        // The tab's first rows against the bare reading of keys: 3 s over 2 s gives 1.5.
        bench::Report("first_rows_ratio", firstRows / baseline);
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
