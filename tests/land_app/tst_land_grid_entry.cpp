// Every way into a cell of the land program's grids, after its real start-up and the real opening
// of a project with plots, land users' soils and rates: a click, a second click, Tab or a click
// into an open editor offers the whole text, which typing replaces; a double-click or F2 puts the
// caret where asked and typing inserts there; once typed, a click places the caret. What the
// user meant is what is stored. In browse mode the plots tab's double-click still opens the card.
#include "common/db/Connection.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/WndMain.h"
#include "land/formParcelCard.h"
#include "land/formParcels.h"
#include "land/formRates.h"
#include "land/formZorPochvy.h"
#include "land/frameCategory.h"
#include "common/dialogs/frameMO.h"

#include "tests/fixtures/GridGestures.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/SoilTabsFixture.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

enum class Tab { Plots, Soils, Rates };

struct Cell {
    TVantDBGrid* grid;
    db::TDataSet* rows;
    const char* keyField;
    QVariant key;
    QString storedSql; // the cell's stored value, the key bound
};

} // namespace

Q_DECLARE_METATYPE(Tab)
Q_DECLARE_METATYPE(Gesture)

class TestLandGridEntry : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    // The tab in edit mode, on the record of the cell.
    Cell OpenCell(Tab tab, const QVariant& key) {
        switch (tab) {
        case Tab::Plots:
            ShowForm(WndMain, LandForm::Parcels);
            if (!frmParcels->IsEditMode()) {
                frmParcels->tbEdit->setChecked(true);
                frmParcels->tbEditClick();
            }
            return {frmParcels->Grid, dm->adsParcels, "ID", key, {}};
        case Tab::Soils:
            ShowForm(WndMain, LandForm::ZorPochvy);
            if (!frmZorPochvy->tbEdit->isChecked()) {
                frmZorPochvy->tbEdit->setChecked(true);
                frmZorPochvy->tbEditClick();
            }
            return {frmZorPochvy->Grid, dm->adsZorPochvy, "ID", key,
                    QStringLiteral("SELECT Area FROM ZorPochvy WHERE ID = ?")};
        case Tab::Rates:
            ShowForm(WndMain, LandForm::Rates);
            // The town's rates of the category, as its municipality and category are chosen.
            ChooseTownRatesOfCategory3();
            if (!frmRates->IsEditMode()) {
                frmRates->tbEdit->setChecked(true);
                frmRates->tbEditClick();
            }
            return {frmRates->Grid, dm->adsRates, "VRIsNo", key,
                    QStringLiteral("SELECT Rate FROM Rates WHERE MOsID = 1 AND VRIsID = "
                                   "(SELECT ID FROM VRIs WHERE CategoryID = 3 AND \"No\" = ?)")};
        }
        return {};
    }

private Q_SLOTS:
    // A new project made through the program, filled behind its back with the tab fixtures'
    // rows, and opened again from the recent list.
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Ввод"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kSoilTabsFixtureSql));
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    // Each case starts from the text the fixture gives the cell and ends with a move, which posts.
    void whatTheGestureMeansIsStored_data() {
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<int>("caret"); // the character a click aims before
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // the editor's text after the typing
        QTest::addColumn<QVariant>("stored");
        const auto row = [](const char* name, Tab tab, int key, const char* field, Gesture gesture, int caret,
                            const char* typed, const char* shown, const QVariant& stored) {
            QTest::newRow(name) << tab << QVariant(key) << QString::fromLatin1(field) << gesture << caret
                                << QString::fromUtf8(typed) << QString::fromUtf8(shown) << stored;
        };
        // Plots 1, 2, 4 and 5 have 10000 m2 ("10000,00"); plot 1 the note "первый".
        row("plots area: click", Tab::Plots, 2, "Area", Gesture::Click, -1, "7", "7", 7.0);
        row("plots area: double-click in the integer part", Tab::Plots, 4, "Area", Gesture::DoubleClick, 2,
            "777", "10777000,00", 10777000.0);
        row("plots area: F2", Tab::Plots, 5, "Area", Gesture::F2, -1, "\b1", "10000,01", 10000.01);
        row("plots note: double-click in the word", Tab::Plots, 1, "Note", Gesture::DoubleClick, 2, "X",
            "пеXрвый", QStringLiteral("пеXрвый"));
        row("plots note: typed, then a click", Tab::Plots, 2, "Note", Gesture::TypeThenClick, 1, "ab|c", "acb",
            QStringLiteral("acb"));
        // Land users' soil 1: 10,4 ha ("10,40").
        row("soils area: double-click after the comma", Tab::Soils, 1, "Area", Gesture::DoubleClick, 3, "7",
            "10,740", 10.74);
        row("soils area: Tab", Tab::Soils, 1, "Area", Gesture::Tab, -1, "7", "7", 7.0);
        // The town's rate of segment 3: 1,50.
        row("rates: a second click", Tab::Rates, 3, "Rate", Gesture::SecondClick, 3, "4", "4", 4.0);
        row("rates: double-click before the comma", Tab::Rates, 3, "Rate", Gesture::DoubleClick, 1, "2", "12,50",
            12.5);
        row("rates: double-click into the open editor", Tab::Rates, 3, "Rate", Gesture::DoubleClickOpen, 1, "\b3",
            "3,50", 3.5);
        row("rates: a click into the open editor", Tab::Rates, 3, "Rate", Gesture::ClickOpen, 3, "2", "2", 2.0);
    }
    void whatTheGestureMeansIsStored() {
        QFETCH(Tab, tab);
        QFETCH(QVariant, key);
        QFETCH(QString, field);
        QFETCH(Gesture, gesture);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);
        const Cell cell = OpenCell(tab, key);
        QVERIFY(cell.grid && cell.rows->active());
        QVERIFY(cell.rows->locate(QString::fromLatin1(cell.keyField), {key}));
        const QVariant before = cell.rows->fieldByName(field)->value();
        const QByteArray name = field.toLatin1();

        QCOMPARE(EnterCellByGesture(cell.grid, name.constData(), gesture, caret, typed), shown);
        LeaveRecordToPost(cell.grid);
        QVERIFY(PostGridEdit(cell.grid));
        QVERIFY(m_run.boxes->shown().isEmpty());
        const QString sql = cell.storedSql.isEmpty()
                                ? QStringLiteral("SELECT %1 FROM Parcels WHERE ID = ?").arg(field)
                                : cell.storedSql;
        QCOMPARE(db::Connection(dm->DatabasePath()).scalar(sql, {key}), stored);

        // The fixture's value back, for the next case.
        QVERIFY(cell.rows->locate(QString::fromLatin1(cell.keyField), {key}));
        cell.rows->edit();
        cell.rows->fieldByName(field)->setValue(before);
        QVERIFY(PostGridEdit(cell.grid));
    }

    // Browse mode: the plots tab's double-click is its card.
    void aDoubleClickOnAPlotInBrowseModeOpensItsCard() {
        ShowForm(WndMain, LandForm::Parcels);
        if (frmParcels->IsEditMode()) {
            frmParcels->tbEdit->setChecked(false);
            frmParcels->tbEditClick();
        }
        TVantDBGrid* grid = frmParcels->Grid;
        QVERIFY(ShowGridPage(grid));
        grid->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid->window()));
        const int col = GridColumnOf(grid, "Area");
        const QRect rect = grid->View()->visualRect(grid->Model()->index(1, col));
        ModalDriver<TfrmParcelCard> card([](TfrmParcelCard* dialog, int) { dialog->reject(); });
        DoubleClickInWindow(grid->window(), grid->View()->viewport()->mapTo(grid->window(), rect.center()));
        QCOMPARE(card.calls, 1);
        QVERIFY(!grid->EditorVisible());
    }
};

QTEST_MAIN(TestLandGridEntry)
#include "tst_land_grid_entry.moc"
