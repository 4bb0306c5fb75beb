#include "building/DataMode.h"

Tdm* dm = nullptr;

TDatabaseProfile BuildingDatabaseProfile() {
    // The settings keep the registry key the program has always used on Windows.
    return {QStringLiteral("SOFTWARE\\Stavora 1.0"), QStringLiteral("Stavora"), QStringLiteral("oks"),
            QStringLiteral("Базы оценки объектов капстроительства (*.oks)|*.oks")};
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
