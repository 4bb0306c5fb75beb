#pragma once

#include "common/db/ColumnRule.h"
#include "common/db/DataSet.h"
#include "common/db/DataSetDef.h"
#include "common/dialogs/DatabaseModule.h"

#include <QString>

#include <memory>

class KladrTree;

// The building program's databases: settings, extension and the file dialogs' filter.
TDatabaseProfile BuildingDatabaseProfile();

// What the columns of an object store for a value entered into them, by its grid or by a
// replacement (DataModeRules.cpp).
std::span<const db::ColumnRule> BuildingsColumnRules();

// Current and planned tax potential summed over the rows of the tax rates tab (set by the tab);
// the rates' shares Dolya and NewDolya are computed from them. Not positive: no total yet.
extern double TotalSbor;
extern double TotalNewSbor;

// The building program's holder of the project database connection and of every dataset the
// tabs, the object card and the settings page show. It opens nothing when it is created.
class Tdm : public TDatabaseModule {
    Q_OBJECT
public:
    explicit Tdm(QObject* owner = nullptr);
    ~Tdm() override;

    // Datasets, in the order the opening visits them. Tag 1: the tab form sets its query and
    // opens it; any other tag: the opening opens it with its stored query.
    db::TDataSet* adtProjectData = nullptr;
    db::TDataSet* adsBuildings = nullptr;
    db::TDataSet* adsRates = nullptr;
    db::TDataSet* adsMOs = nullptr;
    db::TDataSet* adsPosels = nullptr;
    db::TDataSet* adsMaxRates = nullptr;
    db::TDataSet* adsDictionary = nullptr;
    db::TDataSet* adtMOs = nullptr;
    db::TDataSet* adtObjectTypes = nullptr;
    db::TDataSet* adtPosels = nullptr;
    db::TDataSet* adtPodgrups = nullptr;

    // A field by its component name ("adsBuildingsCadastralNo"), nullptr when unknown.
    db::TField* FieldByComponentName(const QString& componentName) const {
        return m_catalog.fieldByComponentName(componentName);
    }
    // The stored (design) query of a dataset; a tab may go back to it.
    QString StoredCommandText(const db::TDataSet* dataSet) const { return m_catalog.storedCommandText(dataSet); }

    // The money, cost, rate and indicator fields shown with the project's decimals.
    void SetDisplayFormats() override;

    // The project's region: the first two characters of ProjectData.KLADR ("" while the settings
    // row is not open).
    QString RegionCode() const;

    // The region tree the calculated address fields read: the immutable snapshot of the region
    // tree window's last build, never the window itself. Without one the address cells stay empty.
    void SetRegionTree(const std::shared_ptr<const KladrTree>& tree) { m_regionTree = tree; }
    std::shared_ptr<const KladrTree> RegionTree() const { return m_regionTree; }
    // The settlement text an object of settlement code shows ("Населенный пункт"): "<Не указано>"
    // for no settlement and for the region's placeholder; empty without a region tree.
    QString ObjectSettlementText(const QString& code) const;

private:
    // The field events and the before-post rules of the datasets (DataModeRules.cpp).
    void SetUpFieldEvents();
    void SetUpRowRules();
    void adsBuildingsBeforePost(db::TDataSet& ds);
    void adsMOsBeforePost(db::TDataSet& ds);
    void adsPoselsBeforePost(db::TDataSet& ds);
    void adsRatesBeforePost(db::TDataSet& ds);
    void adtPodgrupsBeforePost(db::TDataSet& ds);

    db::DataSetCatalog m_catalog;
    std::shared_ptr<const KladrTree> m_regionTree; // null before the first build
};

extern Tdm* dm;
