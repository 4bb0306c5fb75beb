/*
 * Ties the shared Excel import dialog to this program's sheet loaders and data module.
 * SetUpBuildingExcelImport registers a loader under each kind number and gives the dialog a hook
 * that passes settings from the GUI objects to a worker. The load commands then open the dialog
 * with one of those numbers and the matching dataset, so setup has to come before them.
 */
#include "building/ExcelImport.h"

#include "building/BuildingRecord.h"
#include "building/DataMode.h"
#include "building/ExcelKinds.h"
#include "building/Function.h"
#include "common/core/Kladr.h"
#include "common/exchange/ExcelPosels.h"
#include "common/exchange/formLoadExcel.h"
#include "common/exchange/formRelationExcel.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formTreeKLADR.h"

#include <optional>

namespace {

constexpr int kObjectsKind = 1;
constexpr int kPoselsKind = 2;
constexpr int kDictionaryKind = 3;

bool RunImport(int importKind, db::TDataSet* dataSet, const QString& territory,
               const std::optional<QString>& territoryMask) {
    // The tests run left to right, so without a connected data module the dialog does not open and
    // a null dataset never reaches it.
    return dm && dm->IsConnected() && ShowExcelImport(importKind, dataSet, territory, 0, territoryMask);
}

} // namespace

void SetUpBuildingExcelImport(TfrmLoadExcel& dialog) {
    auto& kinds = TLoadExcelData::Kinds();
    kinds.clear();
    kinds[kObjectsKind] = &building::LoadBuildingsSheet;
    kinds[kPoselsKind] = [](TLoadExcelData& worker) { LoadPoselsSheet(worker, CopyRatesToMO, &InsertedRecordCount); };
    kinds[kDictionaryKind] = &building::LoadDictionarySheet;
    dialog.PrepareWorker = [](TLoadExcelData& worker) {
        worker.SetDatabasePath(Tdm::DatabasePath());
        if (dm) worker.RegionCode = dm->RegionCode();
        if (frmTreeKLADR) worker.RegionTree = frmTreeKLADR->Snapshot();
        if (dmk) worker.AltNames = dmk->AltNames();
    };
    // Reads the dataset pointers at setup time, so the form and the data module must both exist by
    // then.
    if (frmRelationExcel && dm)
        frmRelationExcel->KLADRReminderFields = {{dm->adsBuildings, QStringLiteral("MOsName")},
                                                 {dm->adsPosels, QStringLiteral("Name")}};
}

bool LoadBuildingsFromExcel(const QString& territory, const QString& territoryCode) {
    // Arguments are evaluated before RunImport tests dm, hence the separate null test here.
    return RunImport(kObjectsKind, dm ? dm->adsBuildings : nullptr, territory, KLADRToLikeMask(territoryCode));
}

bool LoadPoselsFromExcel(const QString& territory, const QString& territoryCode) {
    return RunImport(kPoselsKind, dm ? dm->adsPosels : nullptr, territory, KLADRToLikeMask(territoryCode));
}

bool LoadDictionaryFromExcel() {
    // The indicators tab gives the dialog no territory of its own.
    return RunImport(kDictionaryKind, dm ? dm->adsDictionary : nullptr, QString(), std::nullopt);
}
