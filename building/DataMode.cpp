/*
 * Creates the building program's datasets from their definitions, connects the looked-up fields of
 * an object and gives the value fields the project's decimals. The constructor depends on its
 * order: the catalog creates the datasets, the members are then filled from it by name, and the
 * lookup links use those members. The first module created also becomes the global dm, which other
 * code reads.
 */
#include "building/DataMode.h"

#include "building/DataModeFields.h"
#include "building/ObjectTaxSums.h"
#include "common/dialogs/ProjectDecimals.h"

double TotalSbor = -1;
double TotalNewSbor = -1;

Tdm* dm = nullptr;

TDatabaseProfile BuildingDatabaseProfile() {
    // The settings keep the registry key the program has always used on Windows.
    return {QStringLiteral("SOFTWARE\\Stavora 1.0"), QStringLiteral("Stavora"), QStringLiteral("oks"),
            QStringLiteral("Базы оценки объектов капстроительства (*.oks)|*.oks"),
            QStringLiteral("Buildings"), QStringLiteral("Parcels"),
            QStringLiteral("проект программы Pratina (земельные участки)")};
}

Tdm::Tdm(QObject* owner) : TDatabaseModule(BuildingDatabaseProfile(), owner) {
    // A second module leaves the global alone, and the destructor clears it only when it points to
    // the module being destroyed.
    if (!dm) dm = this;
    // The tax tabs' queries run on this module's connection and, for an export, on a worker's.
    RegisterObjectTaxSums();
    // Must come before the search by name below, which finds the datasets created here.
    for (const db::DataSetDef& def : BuildingDataSetDefs())
        m_catalog.create(def, this, &ADOKadastrConnection);
    // The members by name: the table and the members list the same datasets.
    for (auto [name, member] : std::initializer_list<std::pair<const char*, db::TDataSet**>>{
             {"adtProjectData", &adtProjectData},
             {"adsBuildings", &adsBuildings},
             {"adsRates", &adsRates},
             {"adsMOs", &adsMOs},
             {"adsPosels", &adsPosels},
             {"adsMaxRates", &adsMaxRates},
             {"adsDictionary", &adsDictionary},
             {"adtMOs", &adtMOs},
             {"adtObjectTypes", &adtObjectTypes},
             {"adtPosels", &adtPosels},
             {"adtPodgrups", &adtPodgrups},
         })
        *member = DataSetByName(QString::fromLatin1(name));

    // The looked-up names of an object: its kind, its sub-group, and the municipality of its
    // settlement.
    auto link = [this](const char* field, db::TDataSet* source, const char* key, const char* sourceKey,
                       const char* result) {
        adsBuildings->fieldByName(QString::fromLatin1(field))
            ->setLookup(source, QString::fromLatin1(key), QString::fromLatin1(sourceKey), QString::fromLatin1(result));
    };
    link("ObjectTypeName", adtObjectTypes, "ObjectTypeID", "ID", "ObjectTypeName");
    link("PodgrName", adtPodgrups, "PodgrNo", "PodgrNo", "PodgrName");
    // The municipality takes two steps: the settlement code gives MOsID through adtPosels, and
    // that looked-up MOsID is in turn the key for MOsName in adtMOs.
    link("MOsID", adtPosels, "KLADR", "KLADR", "MOsID");
    link("MOsName", adtMOs, "MOsID", "ID", "Name");

    SetUpFieldEvents();
    SetUpRowRules();
}

Tdm::~Tdm() {
    if (dm == this) dm = nullptr;
}

namespace {

// Which fields get which of the project's four display formats.
const std::vector<DisplayFormatTarget>& formatTargets() {
    using D = ValueDecimals;
    static const QStringList costRange{"MinSCCost",    "MaxSCCost",    "AVSCCost",
                                       "MinNewSCCost", "MaxNewSCCost", "AVNewSCCost"};
    static const QStringList levies{"Sbor", "NewSbor", "ChangeRub"};
    // Builds 21 names, Min1 to Min7, then Av1 to Av7 and Max1 to Max7. They must match the fields
    // that dictionary() generates.
    static const QStringList indicators = [] {
        QStringList names;
        for (const char* kind : {"Min", "Av", "Max"})
            for (int n = 1; n <= 7; ++n)
                names << QString::fromLatin1(kind) + QString::number(n);
        return names;
    }();
    // Rate and NewRate of adsRates have no entry because they are text fields there. ChangeCost,
    // ChangeRaz and the area sums are not listed either and keep the formats of their definitions.
    static const std::vector<DisplayFormatTarget> targets{
        {D::SCCost, "adsBuildings", {"SCCost", "NewSCCost"}},
        {D::SCCost, "adsMOs", costRange},
        {D::SCCost, "adsPosels", costRange},
        {D::SCCost, "adsRates", costRange},
        {D::SCCost, "adsDictionary", indicators},
        {D::Cost, "adsBuildings", {"Cost", "NewCost"}},
        {D::Rate, "adsBuildings", {"Rate", "NewRate"}},
        {D::Rate, "adsMaxRates", {"Rate", "NewRate"}},
        {D::Sbor, "adsBuildings", levies},
        {D::Sbor, "adsMOs", levies},
        {D::Sbor, "adsPosels", levies},
        {D::Sbor, "adsRates", levies},
    };
    return targets;
}

} // namespace

void Tdm::SetDisplayFormats() {
    ApplyValueFormats(*this, formatTargets());
}

QString Tdm::RegionCode() const {
    // Checked first because the region may be asked for before a project is open or when its
    // settings table is empty; callers must expect an empty code.
    if (!adtProjectData->active() || adtProjectData->recordCount() == 0) return {};
    // A code of 7700000000000 gives "77"; a code shorter than two characters comes back whole.
    return adtProjectData->fieldByName(QStringLiteral("KLADR"))->asString().left(2);
}
