// What a user enters into the land program's grids is what is stored and shown: after the real
// start-up and opening of a project with plots and rates, a number pasted or typed into a cell
// with more decimals than the field shows is refused in words that name the field, the editor
// keeping the text and the file keeping its value, while a key the edit format refuses says so.
// A value stored with more decimals than its edit format (as imports keep them) is edited in
// place, and the find dialog writes only what the column's cell would take.
#include "common/db/Connection.h"
#include "common/dialogs/frameMO.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/formMaxRates.h"
#include "land/formParcels.h"
#include "land/formRates.h"
#include "land/frameCategory.h"

#include "tests/fixtures/EnteredValues.h"
#include "tests/fixtures/FindDialogTyping.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/LandTabFixture.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

// On the project of kLandTabFixtureSql (LandTabFixture.h): rates and areas at two decimals; every
// plot's area 1234,567 (shown "1234,57") and specific cost 1000/3 (shown "333,333333" with the
// project's six decimals, edited at four), as an import stores them.
class TestLandEnteredValues : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    // The tab in edit mode on a record with one below it.
    TVantDBGrid* EditingGrid(LandForm form) {
        ShowForm(WndMain, form);
        if (form != LandForm::Rates) return GridInEditModeAboveARow(WndMain, form);
        // Municipality 1's rates of category 3: use kind 15 stands on segment 3.
        ChooseTownRatesOfCategory3();
        return GridInEditModeAboveARow(WndMain, form, QStringLiteral("VRIsID"), 15);
    }

private Q_SLOTS:
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Ввод"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql));
            project.execute(QStringLiteral("UPDATE ProjectData SET LenSCCost = 6"));
            project.execute(QStringLiteral("UPDATE Parcels SET Area = 1234.567, SCCost = 1000.0 / 3"));
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    // A value with more decimals than its edit format is edited where it is shown: its decimals
    // stay only as they were shown, so a decimal typed beyond the format and a new value that
    // merely ends as the shown one are refused; trailing zeros are no decimals, and what the
    // editor shows when the user leaves it is stored. The cases run in turn on one plot.
    void storedDecimalsStayEditable_data() {
        AddEnteredValueColumns();
        const QString cost = QStringLiteral("SELECT SCCost FROM Parcels WHERE ID = ?");
        const QString area = QStringLiteral("SELECT Area FROM Parcels WHERE ID = ?");
        const QString rate = QStringLiteral("SELECT Rate FROM Rates WHERE VRIsID = ? AND MOsID = ?");
        const QStringList id{QStringLiteral("ID")};
        const int plots = int(LandForm::Parcels);
        const int atStart = int(Gesture::TypedAtStart), atEnd = int(Gesture::TypedAtEnd);
        QTest::newRow("a decimal typed beyond the format")
            << plots << "PSCCost" << cost << id << atEnd << "1"
            << "«333,3333331»: в поле «УПКС ЗУ действующий (руб./м2)» допускается знаков после запятой не больше 4"
            << QVariant(1000.0 / 3);
        QTest::newRow("a digit typed before the point")
            << plots << "PSCCost" << cost << id << atStart << "1" << "" << QVariant(1333.333333);
        QTest::newRow("Delete at the start") << plots << "PSCCost" << cost << id << atStart << "⌦" << ""
                                             << QVariant(333.333333);
        const QString costWords = QStringLiteral("»: в поле «УПКС ЗУ действующий (руб./м2)» допускается знаков "
                                                 "после запятой не больше 4");
        QTest::newRow("a new value ending as the shown one, pasted")
            << plots << "PSCCost" << cost << id << int(Gesture::Pasted) << "5,123433"
            << "«5,123433" + costWords << QVariant();
        QTest::newRow("a new value ending as the shown one, typed")
            << plots << "PSCCost" << cost << id << int(Gesture::Typed) << "5,12343" << "«5,12343" + costWords
            << QVariant(5.1234);
        QTest::newRow("area: Delete at the start") << plots << "Area" << area << id << atStart << "⌦" << ""
                                                   << QVariant(234.57);
        QTest::newRow("area: trailing zeros, pasted")
            << plots << "Area" << area << id << int(Gesture::Pasted) << "0,100" << "" << QVariant(0.1);
        QTest::newRow("rate: trailing zeros, typed")
            << int(LandForm::Rates) << "Rate" << rate << QStringList{QStringLiteral("VRIsID"), QStringLiteral("MOsID")}
            << int(Gesture::Typed) << "0,250" << "" << QVariant(0.25);
    }
    void storedDecimalsStayEditable() {
        CheckEnteredValueOfTheRow([this](int form) { return EditingGrid(LandForm(form)); });
    }

    // The same text gets the same verdict typed or pasted, whole or into the shown value.
    void oneTextOneVerdictTypedOrPasted_data() {
        AddOneTextOneVerdictRows(int(LandForm::Parcels), "PSCCost",
                                 QStringLiteral("SELECT SCCost FROM Parcels WHERE ID = ?"),
                                 {QStringLiteral("ID")}, QStringLiteral("УПКС ЗУ действующий (руб./м2)"));
    }
    void oneTextOneVerdictTypedOrPasted() {
        CheckEnteredValueOfTheRow(
            [this](int form) { return HoldValue(EditingGrid(LandForm(form)), "PSCCost", kHeldDecimals); });
    }

    // A text with more decimals than the field shows, or no number: pasted, it is refused when
    // written, naming the field as the grid's header does, and nothing is stored; typed, its last
    // key is refused in the same words and what fits is stored.
    void enteredNumbersKeepTheFieldsDecimals_data() {
        AddEnteredValueColumns();
        const QString maxRate = QStringLiteral("SELECT Rate FROM VRIs WHERE ID = ?");
        const QString rateOfTown = QStringLiteral("SELECT Rate FROM Rates WHERE VRIsID = ? AND MOsID = ?");
        const QString area = QStringLiteral("SELECT Area FROM Parcels WHERE ID = ?");
        const QStringList id{QStringLiteral("ID")};
        const QStringList rateKeys{QStringLiteral("VRIsID"), QStringLiteral("MOsID")};
        // A rate is named with the caption it stands under.
        const QString rate = QStringLiteral("Ставка земельного налога, %. действующая");
        const QString rateWords = QStringLiteral("в поле «%1» допускается знаков после запятой не больше 2").arg(rate);
        const QString areaWords =
            QStringLiteral("в поле «Площадь ЗУ (м2)» допускается знаков после запятой не больше 2");
        const int pasted = int(Gesture::Pasted), typed = int(Gesture::Typed);
        QTest::newRow("maximum rates, pasted")
            << int(LandForm::MaxRates) << "Rate" << maxRate << id << pasted << "0,305"
            << "«0,305»: " + rateWords << QVariant();
        QTest::newRow("maximum rates, typed")
            << int(LandForm::MaxRates) << "Rate" << maxRate << id << typed << "0,025"
            << "«0,025»: " + rateWords << QVariant(0.02);
        QTest::newRow("rates tab, pasted") << int(LandForm::Rates) << "Rate" << rateOfTown << rateKeys << pasted
                                           << "0,305" << "«0,305»: " + rateWords << QVariant();
        QTest::newRow("rates tab, typed") << int(LandForm::Rates) << "Rate" << rateOfTown << rateKeys << typed
                                          << "0,305" << "«0,305»: " + rateWords << QVariant(0.3);
        QTest::newRow("rates tab, a key that makes no number")
            << int(LandForm::Rates) << "Rate" << rateOfTown << rateKeys << typed << "0,3,"
            << QStringLiteral("«0,3,» не является числом (поле «%1»)").arg(rate) << QVariant(0.3);
        QTest::newRow("rates tab, pasted text that is no number")
            << int(LandForm::Rates) << "Rate" << rateOfTown << rateKeys << pasted << "0,3,1"
            << QStringLiteral("«0,3,1» не является числом (поле «%1»)").arg(rate) << QVariant();
        QTest::newRow("plots' area, pasted") << int(LandForm::Parcels) << "Area" << area << id << pasted
                                             << "55,555" << "«55,555»: " + areaWords << QVariant();
        QTest::newRow("plots' area, pasted with a point")
            << int(LandForm::Parcels) << "Area" << area << id << pasted << "55.555"
            << "«55.555»: " + areaWords << QVariant();
        QTest::newRow("plots' area, typed") << int(LandForm::Parcels) << "Area" << area << id << typed
                                            << "55,555" << "«55,555»: " + areaWords << QVariant(55.55);
        QTest::newRow("plots' area that fits, pasted")
            << int(LandForm::Parcels) << "Area" << area << id << pasted << "55,5" << "" << QVariant(55.5);
        // A whole number beyond the field's range is quoted as every refusal quotes a text, cut
        // with "…" where it is long.
        const QString segment = QStringLiteral("SELECT VRIsID FROM Parcels WHERE ID = ?"); // the segment's use kind
        const QString range = QStringLiteral(" вне допустимого диапазона от -2147483648 до 2147483647 "
                                             "(поле «Сегментация объектов недвижимости. Номер сегмента»)");
        QTest::newRow("segment beyond the range after many zeros, pasted")
            << int(LandForm::Parcels) << "SegmentNo" << segment << id << pasted
            << "-" + QString(70, u'0') + "99999999999"
            << "Значение «-" + QString(59, u'0') + QChar(0x2026) + "»" + range << QVariant();
    }
    void enteredNumbersKeepTheFieldsDecimals() {
        CheckEnteredValueOfTheRow([this](int form) { return EditingGrid(LandForm(form)); });
    }

    // A replacement of a plot's area that its cell would refuse, or no number, is refused in the
    // cell's words, naming the column, before anything is searched or written, by either button;
    // one that fits is written on every plot found, as typed: "12,300" is 12,3.
    void replacementsFollowTheColumnsEditFormat_data() {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("message"); // empty: written
        const QString negative = QStringLiteral("«-5»: в поле «Площадь ЗУ (м2)» не допускается отрицательное число");
        const QString decimals =
            QStringLiteral("«12,345»: в поле «Площадь ЗУ (м2)» допускается знаков после запятой не больше 2");
        QTest::newRow("negative, all") << "-5" << true << negative;
        QTest::newRow("negative, one") << "-5" << false << negative;
        QTest::newRow("decimals, all") << "12,345" << true << decimals;
        QTest::newRow("decimals, one") << "12,345" << false << decimals;
        const QString noNumber = QStringLiteral("«abc» не является числом (поле «Площадь ЗУ (м2)»)");
        QTest::newRow("no number, all") << "abc" << true << noNumber;
        QTest::newRow("no number, one") << "abc" << false << noNumber;
        QTest::newRow("trailing zeros, all") << "12,300" << true << "";
    }
    void replacementsFollowTheColumnsEditFormat() {
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        QFETCH(QString, message);
        ShowForm(WndMain, LandForm::Parcels);
        TfrmFind* dialog = OpenFindDialog(frmParcels->tbFind);
        QVERIFY(dialog);
        const QString path = TDatabaseModule::DatabasePath();
        const QString areas = QStringLiteral("SELECT group_concat(ID || ':' || Area, ' ') FROM "
                                             "(SELECT * FROM Parcels ORDER BY ID)");
        const QVariant before = StoredValue(path, areas, {});
        ScriptedMessageBoxes boxes;
        QVERIFY(ReplaceThroughDialog(dialog, QStringLiteral("Площадь ЗУ (м2)"), QStringLiteral("1234,57"), replacement,
                                     all ? dialog->btReplaceAll : dialog->btReplace));
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
        if (!message.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList{message});
            QCOMPARE(StoredValue(path, areas, {}), before);
            return;
        }
        // The plots of the town's territory that the tab shows.
        const int count = StoredValue(path, QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE Area = 12.3"), {}).toInt();
        QVERIFY(count > 0);
        QCOMPARE(count, 4);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Поиск закончен! Произведены 4 замены.")});
    }
};

QTEST_MAIN(TestLandEnteredValues)
#include "tst_land_entered_values.moc"
