// The land program's tab commands after its real start-up and the real opening of a project with
// plots, land users and soils as the administrator: every tool button keeps its state through a
// disabled window, and the commands each tab always offers are enabled and do their work.
#include "common/db/Connection.h"
#include "common/exchange/formSaveXML.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/DBEdit.h"
#include "common/ui/FileChooser.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/formParcels.h"
#include "land/formRegPochvy.h"
#include "land/formZorPochvy.h"
#include "land/formZors.h"

#include "tests/fixtures/DatePicking.h"
#include "tests/fixtures/DialogTyping.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/SoilTabsFixture.h"
#include "tests/ui/ProgramDrivers.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// A wrong day refused at the export, its field named as the dialog labels it.
const QString kValuationRefused =
    QStringLiteral("«31.02.2023» не является датой (поле «Дата определения кадастровой стоимости»)");
const QString kDocumentRefused = QStringLiteral("«31.02.2023» не является датой (поле «Дата документа»)");
const QVariant kStoredDay(45292.0); // 01.01.2024
const QVariant kPickedDay(45366.0); // 15.03.2024

// Clicks into a date of the export dialog and types a day that is no day over its text.
void TypeWrongDay(TDBEdit* day) {
    QTest::mouseClick(day, Qt::LeftButton);
    QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
    TypeToFocus(QStringLiteral("31.02.2023"));
}

} // namespace

class TestLandCommands : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    // The settings row as the export dialog's cases begin: both days 01.01.2024, the sender and
    // recipient given.
    void StartExportCase() {
        {
            db::Connection project(dm->DatabasePath());
            project.exec(QStringLiteral("UPDATE ProjectData SET Date = 45292, DateDoc = 45292, SenderName = 'Org', "
                                        "RecipientKod = '123456789012'"));
        }
        dm->adtProjectData->requery();
        m_run.RestartBoxes();
    }

    static QList<qint64> RegionSoilIds() { return SoilTabsFixture::idsOf(*dm->adsRegPochvy); }

    // Clicks the plots tab's "Выгрузить данные в XML" and runs `work` in the dialog it shows.
    void InExportDialog(const std::function<void(TfrmSaveXML*)>& work) {
        ShowForm(WndMain, LandForm::Parcels);
        QVERIFY(frmParcels->tbSaveXML->isEnabled());
        QVERIFY(InModalDialog(frmParcels->tbSaveXML, frmSaveXML, [&] { work(frmSaveXML); }));
    }

private Q_SLOTS:
    // Once for all cases: a new project made through the program, filled behind its back with
    // the plots, land users and soils of the tab fixtures, and opened again from the recent list.
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Команды"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kSoilTabsFixtureSql));
        }));
        QCOMPARE(dm->adsRegPochvy->recordCount(), 4);
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    void init() {
        m_run.requests.clear();
        m_run.chosen.clear();
    }

    // Each sheet's buttons that the opening as the administrator must leave enabled on this
    // project, and the window's own; they stay so through a disabled window. (A picker's choose
    // button shows only in the picker.)
    void toolsOutliveADisabledWindowOnEverySheet() {
        const QStringList window{"tbNewBase",  "tbOpen",  "tbSave", "tbSaveKLADR",
                                 "tbCompress", "tbAbout", "tbExit"};
        const QList<SheetTools> sheets{
            {"Настройки", {"tbEdit"}},
            {"Муниципальные образования", {"tbAdd", "tbEdit", "tbDelete", "tbDeleteAll", "tbGraph"}},
            // No municipality is chosen: its rates are neither shown nor edited.
            {"Ставки налога", {"tbSaveExcel", "tbGraph"}},
            {"Населенные пункты",
             {"tbAdd", "tbEdit", "tbDelete", "tbDeleteAll", "tbLoadExcel", "tbSaveExcel", "tbGraph"}},
            {"Почвенные разности по региону",
             {"tbAdd", "tbEdit", "tbDelete", "tbFilter", "tbZI", "tbZO", "tbGridView", "tbLoadExcel",
              "tbImportExcel"}},
            {"Землепользования",
             {"tbAddZor", "tbEditZor", "tbDeleteZor", "tbDelBreakLinks", "tbExportExcel"}},
            {"Почвенные разности по землепользованиям",
             {"tbAdd", "tbEdit", "tbDelete", "tbFind", "tbFilter", "tbGridView", "tbGraph", "tbLoadExcel",
              "tbImportExcel"}},
            {"Земельные участки",
             {"tbAdd", "tbEdit", "tbDelete", "tbDeleteAll", "tbCard", "tbMapView", "tbGetInetInfo",
              "tbGridView", "tbCadastralNoLock", "tbFind", "tbFilter", "tbLoadExcel", "tbLoadXML",
              "tbSearchOKS", "tbSaveExcel", "tbSaveXML"}},
            // No indicators yet: only their import.
            {"Показатели", {"tbLoadExcel"}},
        };
        CheckToolsOutliveADisabledWindow(WndMain, window, sheets);
    }

    // The commands a tab always offers, each clicked on its button: what it brings up, or, for an
    // export, the workbook written where the file chooser said, its column under a title holding
    // a value of the fixture.
    void alwaysOfferedCommandsDoTheirWork_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("shown"); // dialogs and windows
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        const auto row = [](const char* name, LandForm form, const char* button, QStringList shown,
                            const char* title = "", const char* value = "") {
            QTest::newRow(name) << int(form) << QString::fromLatin1(button) << shown
                                << QString::fromUtf8(title) << QString::fromUtf8(value);
        };
        row("region soils: filter", LandForm::RegPochvy, "tbFilter", {"TfrmFilter"});
        row("region soils: columns", LandForm::RegPochvy, "tbGridView", {"TfrmTableView"});
        row("region soils: export", LandForm::RegPochvy, "tbImportExcel", {}, "Код почвы", "B2");
        row("land users: export", LandForm::Zors, "tbExportExcel", {}, "Название", "Колхоз");
        row("land users' soils: find", LandForm::ZorPochvy, "tbFind", {"TfrmFind"});
        row("land users' soils: filter", LandForm::ZorPochvy, "tbFilter", {"TfrmFilter"});
        row("land users' soils: columns", LandForm::ZorPochvy, "tbGridView", {"TfrmTableView"});
        row("land users' soils: charts", LandForm::ZorPochvy, "tbGraph", {"TfrmZPGraph"});
        row("land users' soils: export", LandForm::ZorPochvy, "tbImportExcel", {}, "Площадь га", "10,4");
        row("plots: columns", LandForm::Parcels, "tbGridView", {"TfrmTableView"});
    }
    void alwaysOfferedCommandsDoTheirWork() {
        QFETCH(int, form);
        QFETCH(QString, button);
        QFETCH(QStringList, shown);
        QFETCH(QString, title);
        QFETCH(QString, value);
        ShowForm(WndMain, LandForm(form));
        auto* tool = WndMain->Form(LandForm(form))->findChild<QToolButton*>(button);
        QVERIFY(tool);
        QVERIFY(tool->isEnabled());
        const QString workbook = m_run.tmp.filePath(QStringLiteral("export.xlsx"));
        CheckWhatAToolDoes(m_run, tool, shown, title, value, workbook, workbook);
    }

    // A day typed into the export dialog that is no day: the click into the next field takes the
    // focus and every key typed after it, without a word; the refusal comes once, when the data
    // is written (the export, by its button or Enter), naming the field by its label and giving
    // it the focus. Esc or closing the window leave without a word, the stored day kept and the
    // other field's text stored; Delete over the whole text empties the day.
    void exportDialogRefusesADayOnceAndKeepsTheKeys_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QVariant>("stored"); // the day's column afterwards
        const QVariant kept = kStoredDay;
        const QString valuation = kValuationRefused;
        const QString document = kDocumentRefused;
        QTest::newRow("valuation day, Esc") << "Date" << "esc" << QStringList() << kept;
        QTest::newRow("valuation day, close") << "Date" << "close" << QStringList() << kept;
        QTest::newRow("valuation day, export") << "Date" << "export" << QStringList{valuation} << kept;
        QTest::newRow("valuation day, Enter") << "Date" << "enter" << QStringList{valuation} << kept;
        QTest::newRow("valuation day, Delete") << "Date" << "delete" << QStringList() << QVariant();
        QTest::newRow("document day, Esc") << "DateDoc" << "esc" << QStringList() << kept;
        QTest::newRow("document day, export") << "DateDoc" << "export" << QStringList{document} << kept;
    }
    void exportDialogRefusesADayOnceAndKeepsTheKeys() {
        QFETCH(QString, field);
        QFETCH(QString, ending);
        QFETCH(QStringList, shown);
        QFETCH(QVariant, stored);
        {
            db::Connection project(dm->DatabasePath());
            project.exec(QStringLiteral("UPDATE ProjectData SET Date = 45292, DateDoc = 45292, SenderName = NULL, "
                                        "RecipientKod = '123456789012'"));
        }
        dm->adtProjectData->requery();
        m_run.RestartBoxes(); // the boxes of this case alone
        QStringList shownWhileTyping;
        QStringList shownAtTheEnd;
        InExportDialog([&](TfrmSaveXML* dialog) {
            TDBEdit* day = field == u"Date" ? dialog->DBEdit2 : dialog->DBEdit5;
            QTest::mouseClick(day, Qt::LeftButton);
            QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
            TypeToFocus(QStringLiteral("31.02.2023"));
            QTest::mouseClick(dialog->DBEdit7, Qt::LeftButton);
            TypeToFocus(QStringLiteral("Org"));
            QCOMPARE(day->text(), QStringLiteral("31.02.2023"));
            QCOMPARE(dialog->DBEdit7->text(), QStringLiteral("Org"));
            QCOMPARE(QApplication::focusWidget(), dialog->DBEdit7);
            shownWhileTyping = m_run.boxes->texts();
            if (ending == u"esc") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else if (ending == u"close") {
                dialog->close();
            } else if (ending == u"delete") {
                QTest::mouseClick(day, Qt::LeftButton);
                QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
                QVERIFY(day->text().isEmpty());
            } else {
                if (ending == u"export")
                    QTest::mouseClick(dialog->bbExport, Qt::LeftButton);
                else
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QVERIFY(dialog->isVisible());
                QCOMPARE(QApplication::focusWidget(), day);
            }
            shownAtTheEnd = m_run.boxes->texts();
            if (dialog->isVisible()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QVERIFY(!frmSaveXML->isVisible());
        QCOMPARE(shownWhileTyping, QStringList());
        QCOMPARE(shownAtTheEnd, shown);
        QCOMPARE(m_run.boxes->texts(), shown);
        QVERIFY(m_run.requests.isEmpty());
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), field), stored);
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), QStringLiteral("SenderName")).toString(), QStringLiteral("Org"));
    }

    // A wrong day typed into one date stays as typed while the other date's calendar is opened
    // and used, without a word; the export then refuses it once, naming its field, and the file
    // keeps its day. A day picked in the other calendar is stored.
    void exportDialogKeepsAWrongDayThroughTheOtherCalendar_data() {
        QTest::addColumn<QString>("typed"); // the day's column
        QTest::addColumn<bool>("pick");     // a day picked in the other calendar, else Esc
        QTest::addColumn<QString>("refusal");
        QTest::newRow("document day, a day picked in the valuation calendar") << "DateDoc" << true << kDocumentRefused;
        QTest::newRow("document day, the valuation calendar left with Esc") << "DateDoc" << false << kDocumentRefused;
        QTest::newRow("valuation day, a day picked in the document calendar") << "Date" << true << kValuationRefused;
    }
    void exportDialogKeepsAWrongDayThroughTheOtherCalendar() {
        QFETCH(QString, typed);
        QFETCH(bool, pick);
        QFETCH(QString, refusal);
        StartExportCase();
        const bool valuation = typed == u"Date";
        QStringList shownBeforeTheExport;
        QStringList shownAtTheExport;
        InExportDialog([&](TfrmSaveXML* dialog) {
            TDBEdit* day = valuation ? dialog->DBEdit2 : dialog->DBEdit5;
            TypeWrongDay(day);
            UseCalendar(valuation ? dialog->DateTimePicker5 : dialog->DateTimePicker2, pick ? DayPick::Click : DayPick::Esc);
            QCOMPARE(day->text(), QStringLiteral("31.02.2023"));
            shownBeforeTheExport = m_run.boxes->texts();
            QTest::mouseClick(dialog->bbExport, Qt::LeftButton);
            shownAtTheExport = m_run.boxes->texts();
            QVERIFY(dialog->isVisible());
            QCOMPARE(QApplication::focusWidget(), day);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QCOMPARE(shownBeforeTheExport, QStringList());
        QCOMPARE(shownAtTheExport, QStringList{refusal});
        QVERIFY(m_run.requests.isEmpty());
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), typed), kStoredDay);
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), valuation ? QStringLiteral("DateDoc") : QStringLiteral("Date")),
                 pick ? kPickedDay : kStoredDay);
    }

    // A day picked in a date's calendar is stored, clicked or reached with the arrow keys and
    // taken with Enter or Return; Esc leaves the stored day.
    void exportDialogStoresADayPickedInTheCalendar_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<DayPick>("pick");
        QTest::addColumn<QVariant>("stored");
        // Keys first: the first drop-down of each calendar takes them at once.
        QTest::newRow("valuation day, arrows and Enter") << "Date" << DayPick::Enter << kPickedDay;
        QTest::newRow("valuation day, clicked") << "Date" << DayPick::Click << kPickedDay;
        QTest::newRow("document day, arrows and Return") << "DateDoc" << DayPick::Return << kPickedDay;
        QTest::newRow("document day, arrows and Enter") << "DateDoc" << DayPick::Enter << kPickedDay;
        QTest::newRow("document day, Esc") << "DateDoc" << DayPick::Esc << kStoredDay;
    }
    void exportDialogStoresADayPickedInTheCalendar() {
        QFETCH(QString, field);
        QFETCH(DayPick, pick);
        QFETCH(QVariant, stored);
        StartExportCase();
        const bool valuation = field == u"Date";
        QString shown;
        InExportDialog([&](TfrmSaveXML* dialog) {
            UseCalendar(valuation ? dialog->DateTimePicker2 : dialog->DateTimePicker5, pick);
            shown = (valuation ? dialog->DBEdit2 : dialog->DBEdit5)->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QCOMPARE(shown, stored == kPickedDay ? QStringLiteral("15.03.2024") : QStringLiteral("01.01.2024"));
        QCOMPARE(m_run.boxes->texts(), QStringList());
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), field), stored);
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), valuation ? QStringLiteral("DateDoc") : QStringLiteral("Date")),
                 kStoredDay);
    }

    // Exporting by dates greys the cost document's fields, which the export then takes from each
    // group of plots: a wrong day left in one of them does not stop it (the file is asked for).
    // Unticked, the day is still there, and the export refuses it.
    void exportByDatesIsNotStoppedByAGreyedDay_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("valuation day") << "Date" << kValuationRefused;
        QTest::newRow("document day") << "DateDoc" << kDocumentRefused;
    }
    void exportByDatesIsNotStoppedByAGreyedDay() {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        StartExportCase();
        QStringList shownByDates;
        int asked = 0;
        QStringList shownUnticked;
        InExportDialog([&](TfrmSaveXML* dialog) {
            TDBEdit* day = typed == u"Date" ? dialog->DBEdit2 : dialog->DBEdit5;
            TypeWrongDay(day);
            QTest::mouseClick(dialog->cbSaveDataXML, Qt::LeftButton);
            QVERIFY(dialog->cbSaveDataXML->isChecked() && !day->isEnabled());
            QTest::mouseClick(dialog->bbExport, Qt::LeftButton); // the file chooser is not answered
            shownByDates = m_run.boxes->texts();
            asked = int(m_run.requests.size());
            QCOMPARE(day->text(), QStringLiteral("31.02.2023"));
            QTest::mouseClick(dialog->cbSaveDataXML, Qt::LeftButton);
            QVERIFY(!dialog->cbSaveDataXML->isChecked() && day->isEnabled());
            QTest::mouseClick(dialog->bbExport, Qt::LeftButton);
            shownUnticked = m_run.boxes->texts();
            QCOMPARE(QApplication::focusWidget(), day);
        });
        QCOMPARE(shownByDates, QStringList());
        QCOMPARE(asked, 1);
        QCOMPARE(shownUnticked, QStringList{refusal});
        QCOMPARE(m_run.requests.size(), 1);
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), typed), kStoredDay);
    }

    // The ready-made filters of the region's soils narrow the grid; the filter button then lifts
    // them.
    void regionSoilFiltersNarrowTheGrid() {
        ShowForm(WndMain, LandForm::RegPochvy);
        for (QToolButton* tool : {frmRegPochvy->tbZI, frmRegPochvy->tbZO, frmRegPochvy->tbFilter})
            QVERIFY(tool->isEnabled());
        frmRegPochvy->tbZI->click();
        QCOMPARE(RegionSoilIds(), (QList<qint64>{1, 2}));
        frmRegPochvy->tbZO->click();
        QCOMPARE(RegionSoilIds(), (QList<qint64>{2, 3}));
        WndMain->IdleUpdate();
        QVERIFY(frmRegPochvy->tbFilter->isChecked());
        frmRegPochvy->tbFilter->click();
        QCOMPARE(RegionSoilIds(), (QList<qint64>{1, 2, 3, 4}));
    }

    // The lock of the cadastral number fixes the column and lets it go again.
    void cadastralNumberLockFixesTheColumn() {
        ShowForm(WndMain, LandForm::Parcels);
        CheckNumberLockFixesTheColumn(frmParcels->tbCadastralNoLock, frmParcels->Grid);
    }

    // A bar too narrow for its commands offers the rest in its "»" menu: a check button with
    // its check, the filter with its own drop-down, each enabled as its button is, also when the
    // button was disabled while the window was.
    void theBarsMenuFollowsItsButtons() {
        ShowForm(WndMain, LandForm::RegPochvy);
        QToolBar* bar = frmRegPochvy->ToolBar;
        bar->setMaximumWidth(80);
        QTRY_VERIFY(!frmRegPochvy->tbFilter->isVisible());
        auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension && extension->isVisible() && extension->menu());
        QMenu* menu = extension->menu();
        const auto item = [&](const QString& hint) -> QAction* {
            for (QAction* action : menu->actions())
                if (action->text() == hint) return action;
            return nullptr;
        };
        const auto shownMenu = [&] { Q_EMIT menu->aboutToShow(); };

        frmRegPochvy->tbZI->click();
        shownMenu();
        QAction* filter = item(QStringLiteral("Фильтрация записей"));
        QVERIFY(filter && filter->isCheckable() && filter->isChecked());
        QVERIFY(filter->menu() && filter->menu()->actions().first()->text() == QStringLiteral("Фильтрация"));
        frmRegPochvy->tbFilter->click();
        shownMenu();
        QVERIFY(!filter->isChecked());

        // Disabled while the window is, enabled with the window: the button stays disabled, and
        // its item with it; enabled again, both are back.
        QAction* exportItem = item(QStringLiteral("Выгрузить данные в Excel"));
        QVERIFY(exportItem && exportItem->isEnabled());
        WndMain->centralWidget()->setEnabled(false);
        frmRegPochvy->tbImportExcel->setEnabled(false);
        WndMain->centralWidget()->setEnabled(true);
        QVERIFY(!frmRegPochvy->tbImportExcel->isEnabled());
        QVERIFY(!exportItem->isEnabled());
        frmRegPochvy->tbImportExcel->setEnabled(true);
        QVERIFY(exportItem->isEnabled());
        exportItem->trigger();
        QCOMPARE(m_run.requests.size(), 1);

        bar->setMaximumWidth(QWIDGETSIZE_MAX);
        QTRY_VERIFY(frmRegPochvy->tbImportExcel->isVisible());
    }
};

QTEST_MAIN(TestLandCommands)
#include "tst_land_commands.moc"
