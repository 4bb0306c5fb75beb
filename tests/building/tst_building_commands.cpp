// The building program's tab commands after its real start-up and the real opening of a project
// with municipalities, rates and objects as the administrator: every tool button keeps its state
// through a disabled window, and the rates tab's edit toggle and spreading commands work, so that
// the objects' levies follow the rates spread.
#include "building/DataMode.h"
#include "building/StartUp.h"
#include "building/WindowMain.h"
#include "building/formFillObjectsRates.h"
#include "building/formBuildings.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/db/Field.h"
#include "common/dialogs/Accounts.h"
#include "common/dialogs/frameMO.h"
#include "common/exchange/formSaveXML.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/DBEdit.h"
#include "common/ui/FileChooser.h"

#include "tests/building/RatesFixture.h"
#include "tests/fixtures/DialogTyping.h"
#include "tests/ui/ProgramDrivers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// On the rates of AddSampleRegionRates (RatesFixture.h).
class TestBuildingCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    int m_ended = 0;
    int m_a = 0;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;

    void ShowForm(BuildingForm form) {
        QTabWidget* pages = WndMain->PageControl;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(WndMain->Form(form))) pages->setCurrentIndex(i);
        WndMain->IdleUpdate();
    }

    void ChooseMunicipality(int id) {
        QComboBox* list = frmRates->frmMO->cbList;
        const int index = list->findData(id);
        QVERIFY(index >= 0);
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
        QCOMPARE(frmRates->frmMO->GetMOID(), id);
        WndMain->IdleUpdate();
    }

    static QString ObjectText(qint64 id, const char* field) {
        db::TDataSet* objects = dm->adsBuildings;
        if (!objects->locate(QStringLiteral("ID"), {id})) return QStringLiteral("<no row>");
        return objects->fieldByName(QString::fromLatin1(field))->displayText();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        const QString program = m_tmp.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program));
        QVERIFY(QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), program + QStringLiteral("/Base.mdb")));
        QVERIFY(QFile::copy(QStringLiteral(KLADR_SAMPLE_DB), program + QStringLiteral("/KLADR.mdb")));
        SetUpBuildingApplication(*qApp);
        SetPasswordHashWork(PasswordHashWork::Least);
        SetProgramSettingsFile(m_tmp.filePath(QStringLiteral("settings.ini")));
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
        SetFileChooserHandler([](const FileDialogRequest&) { return QStringList(); });
        DefUserName.clear();

        QVERIFY(CreateBuildingProgram(program));
        STEP(ShowStartedWindow(WndMain, &m_ended));
        WndMain->resize(1366, 768);
        STEP(CreateDatabaseThroughDialog(WndMain, m_tmp.path(), QStringLiteral("Команды"),
                                         QStringLiteral("admin"), QStringLiteral("secret")));
        const QList<Pair> admin{{QStringLiteral("admin"), QStringLiteral("secret")}};
        STEP(WaitForLogin(WndMain, admin));
        {
            db::Connection project(dm->DatabasePath());
            m_a = AddSampleRegionRates(project);
        }
        WndMain->RecentItemClick(0);
        STEP(WaitForLogin(WndMain, admin));
        QVERIFY(!RestrictedMode);
    }

    void cleanupTestCase() {
        DestroyBuildingProgram();
        SetFileChooserHandler({});
        m_boxes.reset();
    }

    void toolsOutliveADisabledWindowOnEverySheet() { CheckToolsOutliveADisabledWindow(WndMain); }

    // With a municipality chosen the rates are edited and spread: to other municipalities
    // through their dialog, to the objects of every municipality, whose levies then follow.
    void spreadRatesReachTheObjectsLevies() {
        ShowForm(BuildingForm::Rates);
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
        QVERIFY(m_boxes->shown().isEmpty());

        ShowForm(BuildingForm::Buildings);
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
        ShowForm(BuildingForm::Rates);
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
        ShowForm(BuildingForm::Buildings);
        QVERIFY(frmBuildings->tbSaveXML->isEnabled());
        m_boxes.reset(); // the boxes of this case alone
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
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
        QCOMPARE(m_boxes->texts(), QStringList());
        QVERIFY(InModalDialog(frmBuildings->tbSaveXML, frmSaveXML, [&] {
            typeABadDay();
            QTest::mouseClick(frmSaveXML->bbExport, Qt::LeftButton);
            shownAtExport = m_boxes->texts();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }));
        QCOMPARE(shownAtExport, QStringList{QStringLiteral("\"31.02.2023\" не является датой (поле \"Дата определения "
                                                           "кадастровой стоимости\")")});
        QCOMPARE(m_boxes->texts(), shownAtExport);
        QVERIFY(ReadProjectValue(dm->DatabasePath(), QStringLiteral("Date")).isNull());
        QCOMPARE(ReadProjectValue(dm->DatabasePath(), QStringLiteral("SenderName")).toString(),
                 QStringLiteral("OrgOrg"));
    }
};

QTEST_MAIN(TestBuildingCommands)
#include "tst_building_commands.moc"
