#include "building/DataMode.h"

Tdm* dm = nullptr;

TDatabaseProfile BuildingDatabaseProfile() {
    return {QString::fromLatin1(kProgramSettingsKey), QString::fromLatin1(kProgramSettingsName),
            QStringLiteral("oks"), QStringLiteral("Базы оценки объектов капстроительства (*.oks)|*.oks")};
}

Tdm::Tdm(QObject* owner) : TDatabaseModule(BuildingDatabaseProfile(), owner) {
    if (!dm) dm = this;
    adtProjectData = new db::TDataSet(this);
    adtProjectData->setObjectName(QStringLiteral("adtProjectData"));
    adtProjectData->setConnection(&ADOKadastrConnection);
    adtProjectData->setCommandText(QStringLiteral("SELECT rowid AS RowID, * FROM ProjectData"));
    adtProjectData->setKeyField(QStringLiteral("RowID"));
    adtProjectData->setFetchAll(true);
    adtProjectData->setBaseTable(QStringLiteral("ProjectData"), QStringLiteral("rowid"));
    adtProjectData->mapColumns({QStringLiteral("KLADR"), QStringLiteral("sAdmin"), QStringLiteral("sAdmPass"),
                                QStringLiteral("sUser"), QStringLiteral("sUserPass")});
}

Tdm::~Tdm() {
    if (dm == this) dm = nullptr;
}
