#include "building/DataMode.h"

#include "building/DataModeFields.h"

double TotalSbor = -1;
double TotalNewSbor = -1;

Tdm* dm = nullptr;

TDatabaseProfile BuildingDatabaseProfile() {
    // The settings keep the registry key the program has always used on Windows.
    return {QStringLiteral("SOFTWARE\\Stavora 1.0"), QStringLiteral("Stavora"), QStringLiteral("oks"),
            QStringLiteral("Базы оценки объектов капстроительства (*.oks)|*.oks")};
}

Tdm::Tdm(QObject* owner) : TDatabaseModule(BuildingDatabaseProfile(), owner) {
    if (!dm) dm = this;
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
    link("MOsID", adtPosels, "KLADR", "KLADR", "MOsID");
    link("MOsName", adtMOs, "MOsID", "ID", "Name");

    SetUpFieldEvents();
    SetUpRowRules();
}

Tdm::~Tdm() {
    if (dm == this) dm = nullptr;
}

QString Tdm::RegionCode() const {
    if (!adtProjectData->active() || adtProjectData->recordCount() == 0) return {};
    return adtProjectData->fieldByName(QStringLiteral("KLADR"))->asString().left(2);
}
