// The building program's tab commands after its real start-up and the real opening of a project
// with municipalities, rates and objects as the administrator: every sheet offers its tool buttons,
// also through a disabled window; the rates tab's edit toggle and spreading commands work, so that
// the objects' levies follow the rates spread; the objects tab's column chooser, number lock, find,
// filter and export do their work.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formFillObjectsRates.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/db/Field.h"
#include "common/dialogs/formFilter.h"
#include "common/dialogs/formTableView.h"
#include "common/dialogs/frameFilter.h"
#include "common/dialogs/frameMO.h"
#include "common/exchange/formSaveXML.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/DBEdit.h"
#include "common/ui/FileChooser.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/fixtures/DatePicking.h"
#include "tests/fixtures/DialogTyping.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

// On the rates of AddSampleRegionRates (RatesFixture.h).
class TestBuildingCommands : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    int m_a = 0;

    void ChooseMunicipality(int id) {
        QVERIFY(frmRates->frmMO->cbList->findData(id) >= 0);
        SelectMunicipality(id);
        QCOMPARE(frmRates->frmMO->GetMOID(), id);
    }

    static QList<qint64> ListedObjects() {
        const db::TDataSet* objects = dm->adsBuildings;
        const int id = objects->fieldByName(QStringLiteral("ID"))->index();
        QList<qint64> ids;
        for (int row = 0; row < objects->recordCount(); ++row)
            ids << objects->fieldValueAt(row, id).toLongLong();
        return ids;
    }

    static QString ObjectText(qint64 id, const char* field) {
        db::TDataSet* objects = dm->adsBuildings;
        if (!objects->locate(QStringLiteral("ID"), {id})) return QStringLiteral("<no row>");
        return objects->fieldByName(QString::fromLatin1(field))->displayText();
    }

private Q_SLOTS:
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Команды"), [this](db::Connection& project) {
            m_a = AddSampleRegionRates(project);
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    // Each sheet's buttons that the opening as the administrator must leave enabled on this
    // project, and the window's own; they stay so through a disabled window. (A picker's choose
    // button shows only in the picker.)
    void toolsOutliveADisabledWindowOnEverySheet() {
        const QStringList window{"tbNewBase",  "tbOpen",  "tbSave", "tbSaveKLADR",
                                 "tbCompress", "tbAbout", "tbExit"};
        const QList<SheetTools> sheets{
            {"Настройки", {"tbEdit"}},
            // No sub-groups yet.
            {"Подгруппы по МУ", {"tbAdd", "tbEdit"}},
            // Edit mode: no column chooser, export or charts.
            {"Муниципальные образования", {"tbAdd", "tbEdit", "tbDelete", "tbDeleteAll"}},
            // No municipality is chosen: nothing to spread, no rates listed.
            {"Ставки налога", {"tbEdit"}},
            {"Населенные пункты",
             {"tbAdd", "tbEdit", "tbDelete", "tbDeleteAll", "tbLoadExcel", "tbSaveExcel", "tbGraph"}},
            {"Объекты недвижимости",
             {"tbAdd", "tbEdit", "tbDelete", "tbDeleteAll", "tbCard", "tbMapView", "tbGetInetInfo",
              "tbGridView", "tbCadastralNoLock", "tbFind", "tbFilter", "tbDeduction", "tbLoadExcel",
              "tbLoadXML", "tbSaveExcel", "tbSaveXML"}},
            // No indicators yet: only their import.
            {"Показатели", {"tbLoadExcel"}},
        };
        CheckToolsOutliveADisabledWindow(WndMain, window, sheets);
    }

    // With a municipality chosen the rates are edited and spread: to other municipalities
    // through their dialog, to the objects of every municipality, whose levies then follow.
    void spreadRatesReachTheObjectsLevies() {
        ShowForm(WndMain, BuildingForm::Rates);
        STEP(ChooseMunicipality(m_a));
        for (QToolButton* tool : {frmRates->tbEdit, frmRates->tbFill, frmRates->tbFillObjects})
            QVERIFY2(tool->isEnabled(), qPrintable(tool->objectName()));
        QCOMPARE(WhatClickingShows(frmRates->tbFill), QStringList{QStringLiteral("TfrmFillRates")});

        ModalDriver<TfrmFillObjectsRates> everyMunicipality([](TfrmFillObjectsRates* dialog, int) {
            dialog->rbFillAllMO->click();
            dialog->accept();
        });
        frmRates->tbFillObjects->click();
        QCOMPARE(everyMunicipality.calls, 1);
        QVERIFY(m_run.boxes->shown().isEmpty());

        ShowForm(WndMain, BuildingForm::Buildings);
        const struct {
            qint64 id;
            const char *rate, *newRate, *levy, *newLevy;
        } objects[] = {{1, "0,40", "0,30", "2000", "1800"}, {2, "0,50", "0,50", "1000", "1000"}};
        for (const auto& o : objects) {
            QCOMPARE(ObjectText(o.id, "Rate"), QString::fromUtf8(o.rate));
            QCOMPARE(ObjectText(o.id, "NewRate"), QString::fromUtf8(o.newRate));
            QCOMPARE(ObjectText(o.id, "Sbor"), QString::fromUtf8(o.levy));
            QCOMPARE(ObjectText(o.id, "NewSbor"), QString::fromUtf8(o.newLevy));
        }

        // The edit toggle leaves edit mode and comes back to it.
        ShowForm(WndMain, BuildingForm::Rates);
        QVERIFY(frmRates->IsEditMode());
        frmRates->tbEdit->click();
        QVERIFY(!frmRates->IsEditMode());
        frmRates->tbEdit->click();
        QVERIFY(frmRates->IsEditMode());
    }

    // The objects' export dialog: a typed valuation day that is no day takes no key typed after
    // the click into the next field and says nothing when the dialog is left with Esc; the export
    // refuses it once, by the field's label.
    void exportDialogRefusesADayOnce() {
        ShowForm(WndMain, BuildingForm::Buildings);
        QVERIFY(frmBuildings->tbSaveXML->isEnabled());
        m_run.RestartBoxes(); // the boxes of this case alone
        const auto typeABadDay = [] {
            QTest::mouseClick(frmSaveXML->DBEdit2, Qt::LeftButton);
            QTest::keyClick(frmSaveXML->DBEdit2, Qt::Key_A, Qt::ControlModifier);
            TypeToFocus(QStringLiteral("31.02.2023"));
            QTest::mouseClick(frmSaveXML->DBEdit7, Qt::LeftButton);
            TypeToFocus(QStringLiteral("Org"));
        };
        QStringList shownAtExport;
        QVERIFY(InModalDialog(frmBuildings->tbSaveXML, frmSaveXML, [&] {
            typeABadDay();
            QCOMPARE(frmSaveXML->DBEdit2->text(), QStringLiteral("31.02.2023"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }));
        QCOMPARE(m_run.boxes->texts(), QStringList());
        QVERIFY(InModalDialog(frmBuildings->tbSaveXML, frmSaveXML, [&] {
            typeABadDay();
            QTest::mouseClick(frmSaveXML->bbExport, Qt::LeftButton);
            shownAtExport = m_run.boxes->texts();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }));
        QCOMPARE(shownAtExport, QStringList{QStringLiteral("«31.02.2023» не является датой (поле «Дата определения "
                                                           "кадастровой стоимости»)")});
        QCOMPARE(m_run.boxes->texts(), shownAtExport);
        QVERIFY(ReadProjectValue(dm->DatabasePath(), QStringLiteral("Date")).isNull());
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), QStringLiteral("SenderName")).toString(),
                 QStringLiteral("OrgOrg"));
        m_run.RestartBoxes(); // the cases after this one start with no box shown
    }

    // The objects' export dialog stores a day picked in a date's calendar, clicked or reached with
    // the arrow keys from the stored day and taken with Enter or Return.
    void exportDialogStoresADayPickedInTheCalendar_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<DayPick>("pick");
        // Keys first: the first drop-down of each calendar takes them at once.
        QTest::newRow("valuation day, arrows and Enter") << "Date" << DayPick::Enter;
        QTest::newRow("valuation day, clicked") << "Date" << DayPick::Click;
        QTest::newRow("document day, arrows and Return") << "DateDoc" << DayPick::Return;
    }
    void exportDialogStoresADayPickedInTheCalendar() {
        QFETCH(QString, field);
        QFETCH(DayPick, pick);
        {
            db::Connection project(dm->DatabasePath());
            project.exec(QStringLiteral("UPDATE ProjectData SET Date = 45292, DateDoc = 45292")); // 01.01.2024
        }
        dm->adtProjectData->requery();
        ShowForm(WndMain, BuildingForm::Buildings);
        const bool valuation = field == u"Date";
        QVERIFY(InModalDialog(frmBuildings->tbSaveXML, frmSaveXML, [&] {
            UseCalendar(valuation ? frmSaveXML->DateTimePicker2 : frmSaveXML->DateTimePicker5, pick);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }));
        QCOMPARE(m_run.boxes->texts(), QStringList());
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), field), QVariant(45366.0)); // 15.03.2024
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), valuation ? QStringLiteral("DateDoc") : QStringLiteral("Date")),
                 QVariant(45292.0));
    }

    // Find and export, offered while objects are listed, each clicked on its button: what it
    // brings up (find stays open beside the tab), or the workbook the export writes for the name
    // chosen (its first part, "name 1.xls"), its column under a title holding a value of the
    // fixture.
    void objectsTabOffersItsCommands_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        const auto row = [](const char* name, const char* button, QStringList shown, const char* title = "",
                            const char* value = "") {
            QTest::newRow(name) << QString::fromLatin1(button) << shown << QString::fromUtf8(title)
                                << QString::fromUtf8(value);
        };
        row("find", "tbFind", {"TfrmFind"});
        row("export", "tbSaveExcel", {}, "КС действующая (руб.)", "500000");
    }
    void objectsTabOffersItsCommands() {
        QFETCH(QString, button);
        QFETCH(QStringList, shown);
        QFETCH(QString, title);
        QFETCH(QString, value);
        ShowForm(WndMain, BuildingForm::Buildings);
        auto* tool = frmBuildings->findChild<QToolButton*>(button);
        QVERIFY(tool && tool->isEnabled());
        m_run.requests.clear();
        CheckWhatAToolDoes(m_run, tool, shown, title, value, m_run.tmp.filePath(QStringLiteral("objects.xls")),
                           m_run.tmp.filePath(QStringLiteral("objects 1.xls")));
    }

    // The column chooser hides the column unticked in it and shows it again when ticked.
    void objectsColumnChooserHidesAndShowsAColumn() {
        ShowForm(WndMain, BuildingForm::Buildings);
        const auto choose = [](bool shown) {
            ModalDriver<TfrmTableView> chooser([shown](TfrmTableView* dialog, int) {
                for (int i = 0; i < dialog->clbColumns->count(); ++i)
                    if (dialog->clbColumns->item(i)->text() == QStringLiteral("Кадастровый номер"))
                        dialog->clbColumns->item(i)->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
                dialog->btOk->click();
            });
            frmBuildings->tbGridView->click();
            QCOMPARE(chooser.calls, 1);
        };
        const int number = 1; // the cadastral number
        QVERIFY(frmBuildings->Grid->GetColWidth(number) > 0);
        STEP(choose(false));
        QCOMPARE(frmBuildings->Grid->GetColWidth(number), -1);
        STEP(choose(true));
        QVERIFY(frmBuildings->Grid->GetColWidth(number) > 0);
    }

    // The lock of the cadastral number fixes the column and lets it go again.
    void objectsNumberLockFixesTheColumn() {
        ShowForm(WndMain, BuildingForm::Buildings);
        CheckNumberLockFixesTheColumn(frmBuildings->tbCadastralNoLock, frmBuildings->Grid);
    }

    // A condition set in the filter dialog narrows the objects listed; the filter button, shown
    // down meanwhile, then lifts it.
    void objectsFilterNarrowsTheListAndItsButtonLiftsIt() {
        ShowForm(WndMain, BuildingForm::Buildings);
        QCOMPARE(ListedObjects(), (QList<qint64>{1, 2}));
        ModalDriver<TfrmFilter> costAbove([](TfrmFilter* dialog, int) {
            TfrFilter* frame = dialog->frFilter0;
            frame->cbFields->setCurrentIndex(frame->cbFields->findData(QStringLiteral("Cost")));
            Q_EMIT frame->cbFields->activated(frame->cbFields->currentIndex());
            frame->cbOp->setCurrentIndex(frame->cbOp->findText(QStringLiteral("больше")));
            Q_EMIT frame->cbOp->activated(frame->cbOp->currentIndex());
            frame->cbData->setEditText(QStringLiteral("300000"));
            dialog->BitBtn1->click();
        });
        frmBuildings->tbFilter->click();
        QCOMPARE(costAbove.calls, 1);
        QCOMPARE(ListedObjects(), QList<qint64>{1});
        WndMain->IdleUpdate();
        QVERIFY(frmBuildings->tbFilter->isEnabled() && frmBuildings->tbFilter->isChecked());
        frmBuildings->tbFilter->click();
        QCOMPARE(ListedObjects(), (QList<qint64>{1, 2}));
        WndMain->IdleUpdate();
        QVERIFY(!frmBuildings->tbFilter->isChecked());
    }
};

QTEST_MAIN(TestBuildingCommands)
#include "tst_building_commands.moc"
