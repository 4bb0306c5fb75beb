#include "building/StartUp.h"

#include "building/DataMode.h"
#include "building/ExcelImport.h"
#include "building/SaveDictionary.h"
#include "building/WindowMain.h"
#include "building/formBuildingCard.h"
#include "building/formBuildings.h"
#include "building/formDeleteMOsQuestion.h"
#include "building/formDeduction.h"
#include "building/formDictionary.h"
#include "building/formEditRates.h"
#include "building/formFillObjectsRates.h"
#include "building/formGetInetData.h"
#include "building/formLoadXML.h"
#include "building/formMOs.h"
#include "building/formMaxRates.h"
#include "building/formPodgrups.h"
#include "building/formPosels.h"
#include "building/formProperty.h"
#include "building/formRates.h"
#include "building/formVRI.h"
#include "common/db/DataSet.h"
#include "common/dialogs/Accounts.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/formABOUT.h"
#include "common/dialogs/formDeletePoselsQuestion.h"
#include "common/dialogs/formFillRates.h"
#include "common/dialogs/formFilter.h"
#include "common/dialogs/formFind.h"
#include "common/dialogs/formGraph.h"
#include "common/dialogs/formLogin.h"
#include "common/dialogs/formNewDB.h"
#include "common/dialogs/formPass.h"
#include "common/dialogs/formSplash.h"
#include "common/dialogs/formTableView.h"
#include "common/exchange/formLoadExcel.h"
#include "common/exchange/formRelationExcel.h"
#include "common/exchange/formSaveXML.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formKLADRs.h"
#include "common/kladr/frameKLADR.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/ApplicationSetUp.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QDir>

#include <exception>
#include <optional>

namespace {
// What the program is: the lines of the about box, and the words under the title of the splash.
const QStringList kProgramDescription = {
    QStringLiteral("Анализ результатов государственной кадастровой оценки"),
    QStringLiteral("и налогового потенциала объектов капитального строительства")};
} // namespace

void SetUpBuildingApplication(QApplication& app) {
    SetUpApplication(app, BuildingProgramTitle, QStringLiteral(STAVORA_VERSION));
}

bool CreateBuildingProgram(const QString& programFolder) {
    dm = new Tdm(qApp);
    // Without the classifier the program ends here, before its main window.
    if (!CreateKLADRModule(programFolder, qApp)) return false;
    WndMain = new TWndMain;
    WndMain->TemplateFile = QDir(programFolder).filePath(QStringLiteral("Base.mdb"));
    WndMain->ProgramDescription = kProgramDescription.join(u' ');
    frmTreeKLADR = new TfrmTreeKLADR(WndMain);
    // With no database open the splash names nothing it loads.
    frmTreeKLADR->RegionLineWithoutDatabase = false;
    // The settlement addresses of the objects come from the region tree's last build.
    QObject::connect(frmTreeKLADR, &TfrmTreeKLADR::TreeBuilt, dm, &Tdm::SetRegionTree);
    frmNewDB = new TfrmNewDB(QStringLiteral(".") + dm->Profile().extension, WndMain);
    frmLoadExcel = new TfrmLoadExcel(WndMain);
    frmRelationExcel = new TfrmRelationExcel(WndMain);
    SetUpBuildingExcelImport(*frmLoadExcel);
    frmProgress = new TfrmProgress(WndMain);
    frmFilter = new TfrmFilter(WndMain);
    new TfrmProperty(WndMain); // docks itself into the settings page and sets frmProperty
    frmTableView = new TfrmTableView(WndMain);
    frmLogin = new TfrmLogin(QStringLiteral("Вход в базу данных"), WndMain);
    AboutBox = new TAboutBox({BuildingProgramTitle, QStringLiteral(STAVORA_VERSION), kProgramDescription,
                              QStringLiteral("support@stavora.example")},
                             WndMain);
    frmKLADRs = new TfrmKLADRs(WndMain);
    new TfrmMOs(WndMain);       // docks itself into its sheet and sets frmMOs
    new TfrmDeleteMOsQuestion(WndMain);
    new TfrmRates(WndMain);     // docks itself into its sheet and sets frmRates
    new TfrmMaxRates(WndMain);  // docks itself beside the properties page
    new TfrmPodgrups(WndMain);  // docks itself into its sheet and sets frmPodgrups
    frmVRI = new TfrmVRI(WndMain);
    frmPodgrups2 = new TfrmPodgrups2(WndMain);
    frmEditRates = new TfrmEditRates(WndMain);
    frmFillObjectsRates = new TfrmFillObjectsRates(WndMain);
    // The rates tab's scope dialog for spreading to other municipalities.
    frmFillRates = new TfrmFillRates(WndMain);
    frmFillRates->setObjectName(QStringLiteral("frmFillMORates"));
    if (!frmGraph) frmGraph = new TfrmGraph(WndMain);
    frmPass = new TfrmPass(WndMain);
    frmPass->accounts = PasswordDialogAccounts(*dm);
    frmFind = new TfrmFind(WndMain, TfrmFind::RunStop::ByButton);
    new TfrmPosels(WndMain);    // docks itself into its sheet and sets frmPosels
    CreateSettlementPicker(WndMain);
    new TfrmDeletePoselsQuestion(true, WndMain);
    new TfrmBuildings(WndMain); // docks itself into its sheet and sets frmBuildings
    frmBuildingCard = new TfrmBuildingCard(WndMain);
    frmGetInetData = new TfrmGetInetData(WndMain);
    frmDeduction = new TfrmDeduction(WndMain);
    frmLoadXML = new TfrmLoadXML(WndMain);
    frmSaveXML = new TfrmSaveXML({dm->adtProjectData, &dm->ADOKadastrConnection, &Tdm::DatabasePath,
                                  CostResultSource{CostResultSource::Table::Buildings}, &SaveBuildingDictionary,
                                  true, [] { return !RestrictedMode(); }},
                                 WndMain);
    new TfrmDictionary(WndMain); // docks itself into its sheet and sets frmDictionary
    frmBuildings->Imports.LoadXML = &ShowObjectsXMLImport;
    frmBuildings->Imports.LoadExcel = [] {
        return LoadBuildingsFromExcel(frmBuildings->frmKLADR->GetAddress(), frmBuildings->frmKLADR->GetKLADR());
    };
    // The objects tab takes an object's settlement, group and sub-group from the pickers of the
    // tabs that keep them.
    frmBuildings->Pickers.Settlement = &PickSettlement;
    frmBuildings->Pickers.Group = []() -> std::optional<int> {
        if (!frmVRI || frmVRI->exec() != QDialog::Accepted || dm->adsMaxRates->recordCount() == 0) return std::nullopt;
        return dm->adsMaxRates->fieldByName(QStringLiteral("No"))->asInteger();
    };
    frmBuildings->Pickers.Subgroup = &ChooseSubgroup;
    return true;
}

void DestroyBuildingProgram() {
    DestroyMainWindowAndSharedDialogs(WndMain);
    WndMain = nullptr;
    frmBuildingCard = nullptr;
    frmGetInetData = nullptr;
    frmDeduction = nullptr;
    frmLoadXML = nullptr;
    frmSaveXML = nullptr;
    frmLoadExcel = nullptr;
    frmRelationExcel = nullptr;
    delete dm;
    dm = nullptr;
}

int RunBuildingProgram(QApplication& app) {
    SetUpBuildingApplication(app);
    return RunProgram(
        app,
        []() -> QWidget* {
            return CreateBuildingProgram(QCoreApplication::applicationDirPath()) ? WndMain : nullptr;
        },
        &DestroyBuildingProgram);
}
