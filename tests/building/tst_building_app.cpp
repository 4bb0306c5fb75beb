#include "building/DataMode.h"
#include "building/StartUp.h"
#include "building/WindowMain.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The building program started as main.cpp starts it: its main window, its sheets and which of
// them work without a database.
class TestBuildingApp : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    static QList<BuildingForm> AllForms() {
        return {BuildingForm::Property, BuildingForm::MaxRates, BuildingForm::Podgrups,  BuildingForm::MOs,
                BuildingForm::Rates,    BuildingForm::Posels,   BuildingForm::Buildings, BuildingForm::Dictionary};
    }

private Q_SLOTS:
    void init() {
        SetUpBuildingApplication(*qApp);
        QVERIFY(CreateBuildingProgram(QCoreApplication::applicationDirPath()));
        WndMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(WndMain));
    }
    void cleanup() { DestroyBuildingProgram(); }

    void mainWindowHasTheBuildingSheetsInOrder() {
        QCOMPARE(WndMain->windowTitle(), QStringLiteral("Stavora"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Stavora"));
        QStringList captions;
        for (int i = 0; i < WndMain->PageControl->count(); ++i)
            captions << WndMain->PageControl->tabText(i);
        QCOMPARE(captions, (QStringList{"Настройки", "Подгруппы по МУ", "Муниципальные образования", "Ставки налога",
                                        "Населенные пункты", "Объекты недвижимости", "Показатели"}));
        QCOMPARE(WndMain->PageControl->currentWidget(), WndMain->tsProperty);
        // Every place holds a form, each inside its own sheet.
        for (BuildingForm form : AllForms())
            QVERIFY(WndMain->Form(form) != nullptr);
        QVERIFY(WndMain->tsBuildings->isAncestorOf(WndMain->Form(BuildingForm::Buildings)));
        QVERIFY(WndMain->tsProperty->isAncestorOf(WndMain->Form(BuildingForm::MaxRates)));
    }

    // Without a database only the sub-groups tab and the commands that need none work; once a
    // database is open every tab and the database commands do.
    void tabsWorkOnlyWithAnOpenDatabase() {
        WndMain->IdleUpdate();
        QVERIFY(WndMain->isEnabled());
        for (BuildingForm form : AllForms())
            QCOMPARE(WndMain->Form(form)->isEnabled(), form == BuildingForm::Podgrups);
        for (QToolButton* button : {WndMain->tbSave, WndMain->tbSaveKLADR, WndMain->tbCompress})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        for (QToolButton* button : {WndMain->tbNewBase, WndMain->tbOpen, WndMain->tbAbout, WndMain->tbExit})
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));

        const QString copy = m_folder.filePath(QStringLiteral("project.oks"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        dm->ADOKadastrConnection.open(copy);
        WndMain->IdleUpdate();
        for (BuildingForm form : AllForms())
            QVERIFY(WndMain->Form(form)->isEnabled());
        for (QToolButton* button : {WndMain->tbSave, WndMain->tbSaveKLADR, WndMain->tbCompress})
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        dm->ADOKadastrConnection.close();
    }

    // A tab form takes its place in its sheet and frees the empty form that held it.
    void dockedFormReplacesTheEmptyOne() {
        QPointer<TTabForm> empty = WndMain->Form(BuildingForm::Rates);
        auto* form = new TTabForm;
        WndMain->DockForm(BuildingForm::Rates, form);
        QCOMPARE(WndMain->Form(BuildingForm::Rates), form);
        QVERIFY(empty.isNull());
        QVERIFY(WndMain->tsRates->isAncestorOf(form));
    }

    void exitClosesTheWindow() {
        WndMain->tbExit->click();
        QVERIFY(!WndMain->isVisible());
    }
};

QTEST_MAIN(TestBuildingApp)
#include "tst_building_app.moc"
