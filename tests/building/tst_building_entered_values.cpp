// What a user enters into the building program's grids is what is stored and shown: after the
// real start-up and opening of a project with rates and objects, a number pasted or typed with
// more decimals than the field shows is refused in words that name the field, the editor keeping
// the text and the file its value; a rate text follows the project's decimals of rates as every
// other rate does.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/dialogs/frameMO.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/fixtures/EnteredValues.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

// On the rates and objects of AddSampleRegionRates (RatesFixture.h), rates at two decimals.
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
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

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
                                               << "0,305" << "«0,305»: в поле \"Ставка налога, %. действующая\"" + decimals
                                               << QVariant();
        QTest::newRow("maximum rates, typed") << maxRates << "Rate" << maxRate << QStringList{"No"} << typed
                                              << "0,305" << "«0,305»: в поле \"Ставка налога, %. действующая\"" + decimals
                                              << QVariant(0.3);
        QTest::newRow("objects' area, pasted") << objects << "Area" << area << id << pasted << "12,345"
                                               << "«12,345»: в поле \"Площадь (м2)\"" + decimals << QVariant();
        QTest::newRow("objects' rate, pasted")
            << objects << "Rate" << objectRate << id << pasted << "0,305"
            << "«0,305»: в поле \"Ставка налога действующая (%)\"" + decimals << QVariant();
        QTest::newRow("objects' rate, typed")
            << objects << "Rate" << objectRate << id << typed << "0,305"
            << "«0,305»: в поле \"Ставка налога действующая (%)\"" + decimals << QVariant(0.3);
        QTest::newRow("rate text, pasted") << rates << "Rate" << rateText << groupKeys << pasted << "0,125"
                                           << "Ставка налога «0,125»" + textRefused << QVariant();
        QTest::newRow("rate text of bands, typed")
            << rates << "Rate" << rateText << groupKeys << typed << "КС: 0,125-300000; 0,5"
            << "Ставка налога «КС: 0,125-300000; 0,5»" + textRefused << QVariant();
        QTest::newRow("rate text that fits, typed")
            << rates << "Rate" << rateText << groupKeys << typed << "ПЛ: 0,12-100,555; 0,3" << ""
            << QVariant(QStringLiteral("ПЛ: 0,12-100,555; 0,3"));
    }
    void enteredValuesKeepTheFieldsDecimals() {
        CheckEnteredValueOfTheRow([this](int form) { return EditingGrid(BuildingForm(form)); });
    }
};

QTEST_MAIN(TestBuildingEnteredValues)
#include "tst_building_entered_values.moc"
