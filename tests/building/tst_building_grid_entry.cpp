// Ways into a cell of the building program's grids, after its real start-up and the real opening
// of a project with municipalities, rates and objects: the first rate the rates tab offers after a
// municipality is chosen (its editor open after the reload) is replaced by what is typed after
// one click into it; an object's area takes what is typed where a double-click put the caret, or
// in place of its whole text after a second click. What the user meant is what is stored.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/dialogs/frameMO.h"
#include "common/grid/GridEditing.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/fixtures/GridGestures.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

Q_DECLARE_METATYPE(Gesture)

class TestBuildingGridEntry : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    int m_a = 0;

    static QVariant Stored(const QString& sql, const QVariantList& values) {
        return db::Connection(dm->DatabasePath()).scalar(sql, values);
    }

    // A move posts the edit; whatever is still pending is posted as the tab posts it.
    static bool Post(TVantDBGrid* grid) {
        LeaveRecordToPost(grid);
        return PostPendingGridEdit(grid, false, false);
    }

private Q_SLOTS:
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Ввод"), [this](db::Connection& project) {
            m_a = AddSampleRegionRates(project);
            // The objects' numbers as typed, which a post of an object asks for.
            project.exec(QStringLiteral("UPDATE Buildings SET CadastralNo2 = '50:01:0000000:' || ID"));
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    // Choosing a municipality while on a rate leaves the focus in its list and the editor open on
    // the first rate; one click into it offers the whole rate text, which typing replaces.
    void aClickIntoTheFirstRateAfterChoosingAMunicipalityReplacesIt() {
        ShowForm(WndMain, BuildingForm::Rates);
        if (!frmRates->IsEditMode()) frmRates->tbEdit->click();
        QVERIFY(ShowGridPage(frmRates->Grid));
        // On a rate of another municipality first, then the municipality chosen in its list.
        QComboBox* list = frmRates->frmMO->cbList;
        const int index = list->findData(m_a);
        QVERIFY(index >= 0);
        list->setCurrentIndex(index == 0 ? 1 : 0);
        Q_EMIT list->activated(list->currentIndex());
        frmRates->Grid->SetCol(GridColumnOf(frmRates->Grid, "Rate"));
        QVERIFY(frmRates->Grid->EditorVisible());
        list->setFocus();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
        WndMain->IdleUpdate();
        db::TDataSet* rates = dm->adsRates;
        QCOMPARE(rates->recNo(), 1);
        const QVariant group = rates->fieldByName("VRIsNo")->value();
        const QString first = rates->fieldByName("Rate")->displayText();
        QVERIFY(frmRates->Grid->EditorVisible());
        QCOMPARE(frmRates->Grid->Editor()->Text(), first);

        QCOMPARE(EnterCellByGesture(frmRates->Grid, "Rate", Gesture::ClickOpen, int(first.size()), "0,05"),
                 QStringLiteral("0,05"));
        QVERIFY(Post(frmRates->Grid));
        QVERIFY(m_run.boxes->shown().isEmpty());
        QCOMPARE(Stored(QStringLiteral("SELECT Rate FROM Rates WHERE MOsID = ? AND VRIsNo = ?"), {m_a, group}),
                 QVariant(QStringLiteral("0,05")));
    }

    // Objects 1 and 2 have 100 m2 ("100,00").
    void anObjectsAreaTakesWhatTheGestureMeans_data() {
        QTest::addColumn<int>("object");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::newRow("double-click before the comma") << 1 << Gesture::DoubleClick << 3 << "8" << "1008,00" << 1008.0;
        QTest::newRow("double-click at the end") << 2 << Gesture::DoubleClick << 6 << "\b8" << "100,08" << 100.08;
        QTest::newRow("a second click") << 2 << Gesture::SecondClick << 1 << "35" << "35" << 35.0;
    }
    void anObjectsAreaTakesWhatTheGestureMeans() {
        QFETCH(int, object);
        QFETCH(Gesture, gesture);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        ShowForm(WndMain, BuildingForm::Buildings);
        if (!frmBuildings->IsEditMode()) frmBuildings->tbEdit->click();
        db::TDataSet* objects = dm->adsBuildings;
        QVERIFY(objects->locate(QStringLiteral("ID"), {object}));
        QCOMPARE(objects->fieldByName("Area")->displayText(), QStringLiteral("100,00"));
        QCOMPARE(EnterCellByGesture(frmBuildings->Grid, "Area", gesture, caret, typed), shown);
        QVERIFY(Post(frmBuildings->Grid));
        QVERIFY(m_run.boxes->shown().isEmpty());
        QCOMPARE(Stored(QStringLiteral("SELECT Area FROM Buildings WHERE ID = ?"), {object}).toDouble(), stored);

        // The fixture's area back, for the next case.
        QVERIFY(objects->locate(QStringLiteral("ID"), {object}));
        objects->edit();
        objects->fieldByName("Area")->setValue(100.0);
        QVERIFY(PostPendingGridEdit(frmBuildings->Grid, true, false));
    }
};

QTEST_MAIN(TestBuildingGridEntry)
#include "tst_building_grid_entry.moc"
