// What a user enters into the land program's grids is what is stored and shown: after the real
// start-up and opening of a project with plots and rates, a number pasted or typed into a cell
// with more decimals than the field shows is refused in words that name the field, the editor
// keeping the text and the file keeping its value, while a key the edit format refuses says so.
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
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/LandTabFixture.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

// On the project of kLandTabFixtureSql (LandTabFixture.h): rates and areas at two decimals.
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
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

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
        const QString rateWords = QStringLiteral("в поле \"%1\" допускается знаков после запятой не больше 2").arg(rate);
        const QString areaWords =
            QStringLiteral("в поле \"Площадь ЗУ (м2)\" допускается знаков после запятой не больше 2");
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
            << QStringLiteral("«0,3,» не является числом (поле \"%1\")").arg(rate) << QVariant(0.3);
        QTest::newRow("rates tab, pasted text that is no number")
            << int(LandForm::Rates) << "Rate" << rateOfTown << rateKeys << pasted << "0,3,1"
            << QStringLiteral("«0,3,1» не является числом (поле \"%1\")").arg(rate) << QVariant();
        QTest::newRow("plots' area, pasted") << int(LandForm::Parcels) << "Area" << area << id << pasted
                                             << "55,555" << "«55,555»: " + areaWords << QVariant();
        QTest::newRow("plots' area, pasted with a point")
            << int(LandForm::Parcels) << "Area" << area << id << pasted << "55.555"
            << "«55.555»: " + areaWords << QVariant();
        QTest::newRow("plots' area, typed") << int(LandForm::Parcels) << "Area" << area << id << typed
                                            << "55,555" << "«55,555»: " + areaWords << QVariant(55.55);
        QTest::newRow("plots' area that fits, pasted")
            << int(LandForm::Parcels) << "Area" << area << id << pasted << "55,5" << "" << QVariant(55.5);
    }
    void enteredNumbersKeepTheFieldsDecimals() {
        CheckEnteredValueOfTheRow([this](int form) { return EditingGrid(LandForm(form)); });
    }
};

QTEST_MAIN(TestLandEnteredValues)
#include "tst_land_entered_values.moc"
