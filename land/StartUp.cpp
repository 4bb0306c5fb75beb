/*
 * Builds, runs and tears down the land program, whose modules and windows are reached through
 * global pointers. RunLandProgram sets up the application, then hands RunProgram one function that
 * creates everything and one that destroys it. Creation goes from the data module to the address
 * classifier, the main window and then the forms, since later steps use the earlier objects.
 * Destruction goes the other way: windows first, data module last.
 */
#include "land/StartUp.h"

#include "common/dialogs/formABOUT.h"
#include "common/dialogs/formDeletePoselsQuestion.h"
#include "common/dialogs/formFilter.h"
#include "common/dialogs/formFind.h"
#include "common/dialogs/formFillRates.h"
#include "common/dialogs/formGraph.h"
#include "common/dialogs/formLogin.h"
#include "common/dialogs/formNewDB.h"
#include "common/dialogs/formPass.h"
#include "common/dialogs/formPosels2.h"
#include "common/dialogs/formSplash.h"
#include "common/dialogs/formTableView.h"
#include "common/exchange/formLoadExcel.h"
#include "common/exchange/formRelationExcel.h"
#include "common/exchange/formSaveXML.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formKLADRs.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ApplicationSetUp.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/formProgress.h"
#include "common/dialogs/Accounts.h"
#include "common/dialogs/DatabaseSession.h"
#include "land/DataMode.h"
#include "land/ExcelImport.h"
#include "land/WndMain.h"
#include "land/SaveDictionary.h"
#include "land/formLoadOKS.h"
#include "land/formLoadXML.h"
#include "land/formMOs.h"
#include "land/formMaxRates.h"
#include "land/formParcelCard.h"
#include "land/formDictionary.h"
#include "land/formGetInetData.h"
#include "land/formParcels.h"
#include "land/formRates.h"
#include "land/formRegPochvy.h"
#include "land/formWhatDistrictToExcel.h"
#include "land/formWhatZPToExcel.h"
#include "land/formZPGraph.h"
#include "land/formZorPochvy.h"
#include "land/formZors.h"
#include "land/formPosels.h"
#include "land/formVRI.h"
#include "land/formProperty.h"

#include <QApplication>
#include <QDir>

#include <exception>

namespace {
// What the program is: the lines of the about box, and the words under the title of the splash.
const QStringList kProgramDescription = {
    QStringLiteral("Анализ результатов государственной кадастровой оценки"),
    QStringLiteral("и налогового потенциала земельных участков")};
} // namespace

void SetUpLandApplication(QApplication& app) {
    SetUpApplication(app, LandProgramTitle, QStringLiteral(PRATINA_VERSION));
}

// When this returns false, dm already exists but WndMain and the forms have not been created, so a
// caller must not touch them.
bool CreateLandProgram(const QString& programFolder) {
    // The data module comes first because the steps below read its profile, connect a signal to
    // it, and pass its project data and connection to dialogs.
    dm = new Tdm(qApp);
    // Without the classifier the program ends here, before its main window.
    if (!CreateKLADRModule(programFolder, qApp)) return false;
    // The main window has no parent, so it has to be destroyed explicitly; it must exist before
    // the forms below that take it as theirs.
    WndMain = new TWndMain;
    WndMain->TemplateFile = QDir(programFolder).filePath(QStringLiteral("Base.mdb"));
    WndMain->ProgramDescription = kProgramDescription.join(u' ');
    frmTreeKLADR = new TfrmTreeKLADR(WndMain);
    // Connected right after the tree form is created, because a TreeBuilt emitted before the
    // connection would never reach dm.
    QObject::connect(frmTreeKLADR, &TfrmTreeKLADR::TreeBuilt, dm, &Tdm::SetRegionTree);
    // The dot is added here, so the profile has to hold its extension without one.
    frmNewDB = new TfrmNewDB(QStringLiteral(".") + dm->Profile().extension, WndMain);
    new TfrmParcels(WndMain); // docks itself into its sheet and sets frmParcels
    new TfrmRegPochvy(WndMain);
    new TfrmZors(WndMain);
    new TfrmZorPochvy(WndMain);
    new TfrmDictionary(WndMain);
    frmProgress = new TfrmProgress(WndMain);
    frmFind = new TfrmFind(WndMain);
    frmFilter = new TfrmFilter(WndMain);
    frmProperty = new TfrmProperty; // docks itself into the settings page
    new TfrmMOs(WndMain);           // docks itself into its sheet and sets frmMOs
    new TfrmPosels(WndMain);        // docks itself into its sheet and sets frmPosels
    new TfrmRates(WndMain);         // docks itself into its sheet and sets frmRates
    new TfrmMaxRates(WndMain); // docks itself beside the properties page
    frmLoadXML = new TfrmLoadXML(WndMain);
    frmLoadExcel = new TfrmLoadExcel(WndMain);
    // The import set-up works on the form itself through a reference, so it can only follow the
    // form's creation.
    SetUpLandExcelImport(*frmLoadExcel);
    frmRelationExcel = new TfrmRelationExcel(WndMain);
    frmLoadQuestion = new TfrmLoadQuestion(WndMain);
    frmLoadOKS = new TfrmLoadOKS(WndMain);
    // The dialog receives the address of dm's connection, so dm has to outlive it. The restriction
    // is passed as a function and not as a value, so RestrictedMode() is asked whenever the dialog
    // calls it, not once at start-up.
    frmSaveXML = new TfrmSaveXML({dm->adtProjectData, &dm->ADOKadastrConnection, &Tdm::DatabasePath,
                                  CostResultSource{CostResultSource::Table::Parcels}, &SaveLandDictionary, false,
                                  [] { return !RestrictedMode(); }},
                                 WndMain);
    frmTableView = new TfrmTableView(WndMain);
    frmLogin = new TfrmLogin(QStringLiteral("Вход в программу"), WndMain);
    frmGraph = new TfrmGraph(WndMain);
    frmFillRates = new TfrmFillRates(WndMain);
    frmParcelCard = new TfrmParcelCard(WndMain);
    CreateSettlementPicker(WndMain);
    AboutBox = new TAboutBox({LandProgramTitle, QStringLiteral(PRATINA_VERSION), kProgramDescription,
                              QStringLiteral("support@pratina.example")},
                             WndMain);
    frmVRI = new TfrmVRI(WndMain);
    frmKLADRs = new TfrmKLADRs(WndMain);
    frmDeletePoselsQuestion = new TfrmDeletePoselsQuestion(false, WndMain);
    frmGetInetData = new TfrmGetInetData(WndMain);
    frmPass = new TfrmPass(WndMain);
    frmZPGraph = new TfrmZPGraph(WndMain);
    frmWhatDistrictToExcel = new TfrmWhatDistrictToExcel(WndMain);
    frmWhatZPToExcel = new TfrmWhatZPToExcel(WndMain);
    // Needs both the password form and the data module, so it waits until the form has been
    // created.
    frmPass->accounts = PasswordDialogAccounts(*dm);
    return true;
}

void DestroyLandProgram() {
    // Windows go before dm because some of them hold pointers into it. The globals are then set to
    // null, so that none is left pointing to a destroyed form.
    DestroyMainWindowAndSharedDialogs(WndMain);
    WndMain = nullptr;
    frmProperty = nullptr;
    frmLoadXML = nullptr;
    frmLoadExcel = nullptr;
    frmRelationExcel = nullptr;
    frmLoadQuestion = nullptr;
    frmLoadOKS = nullptr;
    frmSaveXML = nullptr;
    frmFillRates = nullptr;
    frmParcelCard = nullptr;
    frmVRI = nullptr;
    frmZPGraph = nullptr;
    frmWhatDistrictToExcel = nullptr;
    frmWhatZPToExcel = nullptr;
    frmPosels2 = nullptr;
    frmDeletePoselsQuestion = nullptr;
    frmGetInetData = nullptr;
    // Deleted last, after its users. If creation never got as far as dm, the pointer is null and
    // the delete does nothing.
    delete dm;
    dm = nullptr;
}

// The set-up runs before any window is created, so the title and the Russian standard texts are in
// place when the first message or dialog appears.
int RunLandProgram(QApplication& app) {
    SetUpLandApplication(app);
    return RunProgram(
        app,
        []() -> QWidget* {
            // A failed creation becomes a null window, which is how RunProgram learns that there
            // is nothing to show.
            return CreateLandProgram(QCoreApplication::applicationDirPath()) ? WndMain : nullptr;
        },
        &DestroyLandProgram);
}
