// What a user enters into the land program's grids is what is stored and shown: after the real
// start-up and opening of a project with plots and rates, a number pasted or typed into a cell
// with more decimals than the field shows is refused in words that name the field, the editor
// keeping the text and the file keeping its value, while a key the edit format refuses says so.
#include "common/db/Connection.h"
#include "common/dialogs/Accounts.h"
#include "common/dialogs/frameMO.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "land/DataMode.h"
#include "land/StartUp.h"
#include "land/WndMain.h"
#include "land/formMaxRates.h"
#include "land/formParcels.h"
#include "land/formRates.h"
#include "land/frameCategory.h"

#include "tests/fixtures/EnteredValues.h"
#include "tests/land_tabs/LandTabFixture.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// On the project of kLandTabFixtureSql (LandTabFixture.h): rates and areas at two decimals.
class TestLandEnteredValues : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    int m_ended = 0;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;

    void ShowForm(LandForm form) {
        QTabWidget* pages = WndMain->PageControl;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(WndMain->Form(form))) pages->setCurrentIndex(i);
        WndMain->IdleUpdate();
    }

    // The tab in edit mode on a record with one below it.
    TVantDBGrid* EditingGrid(LandForm form) {
        ShowForm(form);
        if (form == LandForm::Rates) {
            // Municipality 1's rates of category 3: use kind 15 stands on segment 3.
            frmRates->frmCategory->SetCategoryID(3);
            frmRates->frmKLADR->SetKLADR(QStringLiteral("7600000000000"));
            frmRates->AddressChanged(QStringLiteral("7600000000000"));
            frmRates->frmMO->cbList->setCurrentIndex(frmRates->frmMO->cbList->findData(1));
            frmRates->ReloadData(false);
        }
        auto* edit = WndMain->Form(form)->findChild<QToolButton*>(QStringLiteral("tbEdit"));
        if (edit && !edit->isChecked()) edit->click();
        TVantDBGrid* grid = WndMain->Form(form)->DataGrid();
        db::TDataSet* ds = grid->GetDataSource();
        if (form == LandForm::Rates) ds->locate(QStringLiteral("VRIsID"), {15});
        if (ds->recNo() >= ds->recordCount()) ds->setRecNo(1);
        return grid;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        const QString program = m_tmp.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program));
        QVERIFY(QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), program + QStringLiteral("/Base.mdb")));
        QVERIFY(QFile::copy(QStringLiteral(KLADR_SAMPLE_DB), program + QStringLiteral("/KLADR.mdb")));
        SetUpLandApplication(*qApp);
        SetPasswordHashWork(PasswordHashWork::Least);
        SetProgramSettingsFile(m_tmp.filePath(QStringLiteral("settings.ini")));
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
        SetFileChooserHandler([](const FileDialogRequest&) { return QStringList(); });
        DefUserName.clear();

        QVERIFY(CreateLandProgram(program));
        STEP(ShowStartedWindow(WndMain, &m_ended));
        WndMain->resize(1366, 768);
        STEP(CreateDatabaseThroughDialog(WndMain, m_tmp.path(), QStringLiteral("Ввод"), QStringLiteral("a"),
                                         QString()));
        STEP(WaitForLogin(WndMain, {{QStringLiteral("a"), QString()}}));
        {
            db::Connection project(dm->DatabasePath());
            project.exec(QString::fromUtf8(kLandTabFixtureSql));
        }
        WndMain->RecentItemClick(0);
        STEP(WaitForLogin(WndMain, {{QStringLiteral("a"), QString()}}));
        QVERIFY(!RestrictedMode);
    }

    void cleanupTestCase() {
        DestroyLandProgram();
        SetFileChooserHandler({});
        m_boxes.reset();
    }

    // A text with more decimals than the field shows: pasted, it is refused when written, naming
    // the field, and nothing is stored; typed, its last key is refused in the same words and what
    // fits is stored.
    void enteredNumbersKeepTheFieldsDecimals_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sql"); // reads the stored value of the record by its keys
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("gesture");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("stored"); // invalid: the value before stays
        const QString maxRate = QStringLiteral("SELECT Rate FROM VRIs WHERE ID = ?");
        const QString rate = QStringLiteral("SELECT Rate FROM Rates WHERE VRIsID = ? AND MOsID = ?");
        const QString area = QStringLiteral("SELECT Area FROM Parcels WHERE ID = ?");
        const QStringList id{QStringLiteral("ID")};
        const QStringList rateKeys{QStringLiteral("VRIsID"), QStringLiteral("MOsID")};
        const QString rateWords =
            QStringLiteral("в поле \"действующая\" допускается знаков после запятой не больше 2");
        const QString areaWords =
            QStringLiteral("в поле \"Площадь ЗУ (м2)\" допускается знаков после запятой не больше 2");
        const int pasted = int(Gesture::Pasted), typed = int(Gesture::Typed);
        QTest::newRow("maximum rates, pasted")
            << int(LandForm::MaxRates) << "Rate" << maxRate << id << pasted << "0,305"
            << "\"0,305\": " + rateWords << QVariant();
        QTest::newRow("maximum rates, typed")
            << int(LandForm::MaxRates) << "Rate" << maxRate << id << typed << "0,025"
            << "\"0,025\": " + rateWords << QVariant(0.02);
        QTest::newRow("rates tab, pasted") << int(LandForm::Rates) << "Rate" << rate << rateKeys << pasted
                                           << "0,305" << "\"0,305\": " + rateWords << QVariant();
        QTest::newRow("rates tab, typed") << int(LandForm::Rates) << "Rate" << rate << rateKeys << typed
                                          << "0,305" << "\"0,305\": " + rateWords << QVariant(0.3);
        QTest::newRow("plots' area, pasted") << int(LandForm::Parcels) << "Area" << area << id << pasted
                                             << "55,555" << "\"55,555\": " + areaWords << QVariant();
        QTest::newRow("plots' area, pasted with a point")
            << int(LandForm::Parcels) << "Area" << area << id << pasted << "55.555"
            << "\"55.555\": " + areaWords << QVariant();
        QTest::newRow("plots' area, typed") << int(LandForm::Parcels) << "Area" << area << id << typed
                                            << "55,555" << "\"55,555\": " + areaWords << QVariant(55.55);
        QTest::newRow("plots' area that fits, pasted")
            << int(LandForm::Parcels) << "Area" << area << id << pasted << "55,5" << "" << QVariant(55.5);
    }
    void enteredNumbersKeepTheFieldsDecimals() {
        QFETCH(int, form);
        QFETCH(QString, field);
        QFETCH(QString, sql);
        QFETCH(QStringList, keys);
        QFETCH(int, gesture);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QVariant, stored);
        TVantDBGrid* grid = EditingGrid(LandForm(form));
        QVERIFY(grid && grid->GetDataSource()->recordCount() > 1);
        const QVariantList key = KeyValues(grid->GetDataSource(), keys);
        const QVariant before = StoredValue(dm->DatabasePath(), sql, key);

        const EnteredValue entered = EnterValueThenDown(grid, field.toLatin1().constData(), Gesture(gesture), text);
        QVERIFY2(entered.entered, qPrintable(entered.editorText));
        QCOMPARE(entered.messages, message.isEmpty() ? QStringList() : QStringList{message});
        const bool refusedWhenWritten = !message.isEmpty() && !stored.isValid();
        QCOMPARE(entered.moved, !refusedWhenWritten);
        if (refusedWhenWritten) QCOMPARE(entered.editorText, text); // kept for the user to mend
        QCOMPARE(StoredValue(dm->DatabasePath(), sql, key).toDouble(),
                 stored.isValid() ? stored.toDouble() : before.toDouble());
    }
};

QTEST_MAIN(TestLandEnteredValues)
#include "tst_land_entered_values.moc"
