// What a user enters into the building program's grids is what is stored and shown: after the
// real start-up and opening of a project with rates and objects, a number pasted or typed with
// more decimals than the field shows is refused in words that name the field, the editor keeping
// the text and the file its value; a rate text follows the project's decimals of rates as every
// other rate does. A value stored with more decimals than its edit format (as imports keep them)
// is edited in place, and the find dialog writes only what the column's cell would take.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/dialogs/frameMO.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/fixtures/EnteredValues.h"
#include "tests/fixtures/FindDialogTyping.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

// On the rates and objects of AddSampleRegionRates (RatesFixture.h), rates at two decimals; every
// object's area 1234,567 (shown "1234,57", edited at two decimals) and specific cost 1000/3
// (shown "333,333333" with the project's six decimals, edited at four), as an import stores them.
class TestBuildingEnteredValues : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    int m_a = 0;

    // The tab in edit mode on a record with one below it: the rates tab on municipality A's
    // group 3, whose rate text is "0,4".
    TVantDBGrid* EditingGrid(BuildingForm form) {
        ShowForm(WndMain, form);
        if (form != BuildingForm::Rates) return GridInEditModeAboveARow(WndMain, form);
        SelectMunicipality(m_a);
        return GridInEditModeAboveARow(WndMain, form, QStringLiteral("VRIsNo"), 3);
    }

private Q_SLOTS:
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Ввод"), [this](db::Connection& project) {
            m_a = AddSampleRegionRates(project);
            project.execute(QStringLiteral("UPDATE ProjectData SET LenRate = 2"));
            // As typed by a user, so that an object's row passes its rules when posted.
            project.execute(QStringLiteral("UPDATE Buildings SET CadastralNo2 = CadastralNo"));
            project.execute(QStringLiteral("UPDATE ProjectData SET LenSCCost = 6"));
            project.execute(QStringLiteral("UPDATE Buildings SET Area = 1234.567, SCCost = 1000.0 / 3"));
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    // A value with more decimals than its edit format is edited where it is shown: its decimals
    // stay only as they were shown, so a decimal typed beyond the format or taken away and a new
    // value that merely ends as the shown one are refused; trailing zeros are no decimals, and
    // what the editor shows when the user leaves it is stored. The cases run in turn on one object.
    void storedDecimalsStayEditable_data() {
        AddEnteredValueColumns();
        const QString area = QStringLiteral("SELECT Area FROM Buildings WHERE ID = ?");
        const QString cost = QStringLiteral("SELECT SCCost FROM Buildings WHERE ID = ?");
        const QStringList id{QStringLiteral("ID")};
        const int objects = int(BuildingForm::Buildings);
        const int atStart = int(Gesture::TypedAtStart), atEnd = int(Gesture::TypedAtEnd);
        QTest::newRow("a decimal typed beyond the format")
            << objects << "SCCost" << cost << id << atEnd << "1"
            << "«333,3333331»: в поле «УПКС действующий (руб./м2)» допускается знаков после запятой не больше 4"
            << QVariant(1000.0 / 3);
        QTest::newRow("a digit typed before the point")
            << objects << "SCCost" << cost << id << atStart << "1" << "" << QVariant(1333.333333);
        QTest::newRow("Delete at the start") << objects << "SCCost" << cost << id << atStart << "⌦" << ""
                                             << QVariant(333.333333);
        const QString decimals = QStringLiteral("»: в поле «УПКС действующий (руб./м2)» допускается знаков "
                                                "после запятой не больше 4");
        QTest::newRow("a new value ending as the shown one, pasted")
            << objects << "SCCost" << cost << id << int(Gesture::Pasted) << "5,123433"
            << "«5,123433" + decimals << QVariant();
        QTest::newRow("Backspace at the end") << objects << "SCCost" << cost << id << atEnd << "⌫"
                                              << "«333,33333" + decimals << QVariant();
        QTest::newRow("area: Delete at the start") << objects << "Area" << area << id << atStart << "⌦" << ""
                                                   << QVariant(234.57);
        QTest::newRow("area: trailing zeros, typed")
            << objects << "Area" << area << id << int(Gesture::Typed) << "0,100" << "" << QVariant(0.1);
        QTest::newRow("area: trailing zeros, pasted")
            << objects << "Area" << area << id << int(Gesture::Pasted) << "0,200" << "" << QVariant(0.2);
    }
    void storedDecimalsStayEditable() {
        CheckEnteredValueOfTheRow([this](int form) { return EditingGrid(BuildingForm(form)); });
    }

    // The same text gets the same verdict typed or pasted, whole or into the shown value.
    void oneTextOneVerdictTypedOrPasted_data() {
        AddOneTextOneVerdictRows(int(BuildingForm::Buildings), "SCCost",
                                 QStringLiteral("SELECT SCCost FROM Buildings WHERE ID = ?"),
                                 {QStringLiteral("ID")}, QStringLiteral("УПКС действующий (руб./м2)"));
    }
    void oneTextOneVerdictTypedOrPasted() {
        CheckEnteredValueOfTheRow(
            [this](int form) { return HoldValue(EditingGrid(BuildingForm(form)), "SCCost", kHeldDecimals); });
    }

    // Pasted, a text with more decimals than the field shows is refused where it is written,
    // naming the field, and nothing is stored; typed, its last key is refused in the same words
    // and what fits is stored. A rate text is held to the rates' decimals in every band.
    void enteredValuesKeepTheFieldsDecimals_data() {
        AddEnteredValueColumns();
        const QString maxRate = QStringLiteral("SELECT Rate FROM VRIs WHERE \"No\" = ?");
        const QString area = QStringLiteral("SELECT Area FROM Buildings WHERE ID = ?");
        const QString objectRate = QStringLiteral("SELECT Rate FROM Buildings WHERE ID = ?");
        const QString rateText = QStringLiteral("SELECT Rate FROM Rates WHERE VRIsNo = ? AND MOsID = ?");
        const QStringList id{QStringLiteral("ID")};
        const QStringList groupKeys{QStringLiteral("VRIsNo"), QStringLiteral("MOsID")};
        const QString decimals = QStringLiteral(" допускается знаков после запятой не больше 2");
        const QString textRefused = QStringLiteral(
            " задана неправильно: у ставки «0,125» больше знаков после запятой, чем 2 (столько задано в "
            "настройке проекта «Ставки налогов»).\r\nПример правильной записи: КС: 0,1-300000; 0,3-1000000; 0,5");
        const int pasted = int(Gesture::Pasted), typed = int(Gesture::Typed);
        const int maxRates = int(BuildingForm::MaxRates), objects = int(BuildingForm::Buildings),
                  rates = int(BuildingForm::Rates);
        QTest::newRow("maximum rates, pasted") << maxRates << "Rate" << maxRate << QStringList{"No"} << pasted
                                               << "0,305" << "«0,305»: в поле «Ставка налога, %. действующая»" + decimals
                                               << QVariant();
        QTest::newRow("maximum rates, typed") << maxRates << "Rate" << maxRate << QStringList{"No"} << typed
                                              << "0,305" << "«0,305»: в поле «Ставка налога, %. действующая»" + decimals
                                              << QVariant(0.3);
        QTest::newRow("objects' area, pasted") << objects << "Area" << area << id << pasted << "12,345"
                                               << "«12,345»: в поле «Площадь (м2)»" + decimals << QVariant();
        QTest::newRow("objects' rate, pasted")
            << objects << "Rate" << objectRate << id << pasted << "0,305"
            << "«0,305»: в поле «Ставка налога действующая (%)»" + decimals << QVariant();
        QTest::newRow("objects' rate, typed")
            << objects << "Rate" << objectRate << id << typed << "0,305"
            << "«0,305»: в поле «Ставка налога действующая (%)»" + decimals << QVariant(0.3);
        QTest::newRow("objects' year beyond the range, pasted")
            << objects << "YearBuilt" << QStringLiteral("SELECT YearBuilt FROM Buildings WHERE ID = ?") << id << pasted
            << "99999999999"
            << "Значение «99999999999» вне допустимого диапазона от -2147483648 до 2147483647 (поле «Год "
               "завершения строительства»)"
            << QVariant();
        // Typed, the key that takes it beyond the range is refused, in the same words.
        QTest::newRow("objects' year beyond the range, typed")
            << objects << "YearBuilt" << QStringLiteral("SELECT YearBuilt FROM Buildings WHERE ID = ?") << id << typed
            << "9999999999"
            << "Значение «9999999999» вне допустимого диапазона от -2147483648 до 2147483647 (поле «Год "
               "завершения строительства»)"
            << QVariant(999999999);
        QTest::newRow("rate text, pasted") << rates << "Rate" << rateText << groupKeys << pasted << "0,125"
                                           << "Ставка налога «0,125»" + textRefused << QVariant();
        QTest::newRow("rate text of bands, typed")
            << rates << "Rate" << rateText << groupKeys << typed << "КС: 0,125-300000; 0,5"
            << "Ставка налога «КС: 0,125-300000; 0,5»" + textRefused << QVariant();
        QTest::newRow("rate text with trailing zeros, typed") << rates << "Rate" << rateText << groupKeys << typed
                                                             << "0,100" << "" << QVariant(QStringLiteral("0,100"));
        QTest::newRow("rate text that fits, typed")
            << rates << "Rate" << rateText << groupKeys << typed << "ПЛ: 0,12-100,555; 0,3" << ""
            << QVariant(QStringLiteral("ПЛ: 0,12-100,555; 0,3"));
    }
    void enteredValuesKeepTheFieldsDecimals() {
        CheckEnteredValueOfTheRow([this](int form) { return EditingGrid(BuildingForm(form)); });
    }

    // A replacement that the column's cell would refuse, or no number, is refused in the cell's
    // words, naming the column, before anything is searched or written, by either button.
    void replacementsOutsideTheEditFormatAreRefused_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("message");
        const QString area = QStringLiteral("Площадь (м2)");
        const QString negative = QStringLiteral("«-5»: в поле «Площадь (м2)» не допускается отрицательное число");
        const QString decimals =
            QStringLiteral("«12,345»: в поле «Площадь (м2)» допускается знаков после запятой не больше 2");
        QTest::newRow("negative, all") << area << "1234,57" << "-5" << true << negative;
        QTest::newRow("negative, one") << area << "1234,57" << "-5" << false << negative;
        QTest::newRow("decimals, all") << area << "1234,57" << "12,345" << true << decimals;
        QTest::newRow("decimals, one") << area << "1234,57" << "12,345" << false << decimals;
        QTest::newRow("no number") << area << "1234,57" << "abc" << true
                                   << "«abc» не является числом (поле «Площадь (м2)»)";
        QTest::newRow("specific cost") << "УПКС действующий (руб./м2)" << "333,333333" << "1,23456" << true
                                       << "«1,23456»: в поле «УПКС действующий (руб./м2)» допускается знаков "
                                          "после запятой не больше 4";
    }
    void replacementsOutsideTheEditFormatAreRefused() {
        QFETCH(QString, column);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        QFETCH(QString, message);
        ShowForm(WndMain, BuildingForm::Buildings);
        TfrmFind* dialog = OpenFindDialog(frmBuildings->tbFind);
        QVERIFY(dialog);
        const QString objects = QStringLiteral("SELECT group_concat(ID || ':' || Area || ':' || SCCost, ' ') FROM "
                                               "(SELECT * FROM Buildings ORDER BY ID)");
        const QVariant before = StoredValue(TDatabaseModule::DatabasePath(), objects, {});
        ScriptedMessageBoxes boxes;
        QVERIFY(ReplaceThroughDialog(dialog, column, find, replacement,
                                     all ? dialog->btReplaceAll : dialog->btReplace));
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(StoredValue(TDatabaseModule::DatabasePath(), objects, {}), before);
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
    }

    // A replacement that fits is written on every object found, as typed: "12,300" is 12,3.
    void aReplacementThatFitsIsWritten() {
        ShowForm(WndMain, BuildingForm::Buildings);
        TfrmFind* dialog = OpenFindDialog(frmBuildings->tbFind);
        QVERIFY(dialog);
        const QString path = TDatabaseModule::DatabasePath();
        const QString left = QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE Area = 1234.567");
        const int found = StoredValue(path, left, {}).toInt();
        QVERIFY(found > 0);
        ScriptedMessageBoxes boxes;
        QVERIFY(ReplaceThroughDialog(dialog, QStringLiteral("Площадь (м2)"), QStringLiteral("1234,57"),
                                     QStringLiteral("12,300"), dialog->btReplaceAll));
        QCOMPARE(found, 1);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Поиск закончен! Произведена 1 замена.")});
        QCOMPARE(StoredValue(path, QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE Area = 12.3"), {}),
                 QVariant(found));
        QCOMPARE(StoredValue(path, left, {}), QVariant(0));
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
    }
};

QTEST_MAIN(TestBuildingEnteredValues)
#include "tst_building_entered_values.moc"
