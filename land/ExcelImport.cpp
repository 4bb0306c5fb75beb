/*
 * Connects the import dialog to the sheet loaders: an import kind's number picks its loader from a
 * shared table. The dialog's hooks hand the worker its database path and region data, ask before a
 * batch replaces the regional soils, and drop the cached plot list afterwards.
 */
#include "land/ExcelImport.h"

#include "common/db/Connection.h"
#include "common/exchange/formLoadExcel.h"
#include "common/exchange/formRelationExcel.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "land/DataMode.h"
#include "land/ExcelKinds.h"
#include "land/ExcelParcels.h"
#include "land/Function.h"
#include "land/SoilLinks.h"

#include <exception>

namespace {

// Both the loader's registration and the replacement question go by this number, so they cannot
// drift apart.
constexpr int kRegPochvyKind = 4;

// The regional soils are replaced: the user says yes first, told how many land users' soils go
// with them.
bool ConfirmSoilsReplacement() {
    if (!dm || !dm->IsConnected()) return false;
    int soils = 0;
    int landUserSoils = 0;
    try {
        soils = dm->ADOKadastrConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM RegPochvy")).toInt();
        landUserSoils = LandUserSoilsOfRegionalSoil(dm->ADOKadastrConnection, QVariant());
    } catch (const std::exception& e) {
        // A failed count answers no, since the user could not be told what would be lost.
        ShowError(e);
        return false;
    }
    // An empty table loses nothing, so no question is asked.
    if (soils == 0) return true;
    QString text = QStringLiteral("Почвенные разности региона (%1) будут удалены и заменены загружаемыми.").arg(soils);
    if (landUserSoils > 0)
        text += QStringLiteral("\r\nВместе с ними будут удалены ссылающиеся на них почвы землепользований (%1).")
                    .arg(landUserSoils);
    text += QStringLiteral("\r\nПродолжить?");
    return AppMessageBox(text, AppMsg::Question) == AppMsg::Yes;
}

} // namespace

void SetUpLandExcelImport(TfrmLoadExcel& dialog) {
    auto& kinds = TLoadExcelData::Kinds();
    kinds[1] = &LoadParcelsSheet;
    kinds[2] = [](TLoadExcelData& worker) { LoadPoselsSheet(worker, CopyRatesToMO, nullptr); };
    kinds[3] = &LoadDictionarySheet;
    kinds[kRegPochvyKind] = &LoadRegPochvySheet;
    kinds[5] = &LoadZorPochvySheet;
    dialog.PrepareWorker = [](TLoadExcelData& worker) {
        worker.SetDatabasePath(Tdm::DatabasePath());
        if (dm) worker.RegionCode = dm->RegionCode();
        // Without a tree, a plot's settlement code not yet in Posels gets the placeholder
        // settlement.
        if (frmTreeKLADR) worker.RegionTree = frmTreeKLADR->Snapshot();
        if (dmk) worker.AltNames = dmk->AltNames();
    };
    dialog.ConfirmBatch = [](int importKind) {
        return importKind != kRegPochvyKind || ConfirmSoilsReplacement();
    };
    // LoadParcelsSheet reads the list only when there is none, so keeping it would hide plots
    // changed between batches.
    dialog.FinishBatch = &FreeParcelKeys;
}
