#include "common/exchange/ThreadLoadList.h"

#include "common/db/Connection.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/xml/ListForRatingStream.h"

void TLoadListWorker::TakeSnapshot(const QString& databasePath, const QString& regionCode) {
    SetDatabasePath(databasePath);
    RegionCode = regionCode;
    if (dmk) AltNames = dmk->AltNames();
}

void TLoadListWorker::TakeProjectRegion() {
    if (RegionCode.isEmpty())
        RegionCode = Db().scalar(QStringLiteral("SELECT substr(KLADR, 1, 2) FROM ProjectData")).toString();
}

std::unique_ptr<ListForRatingStream> TLoadListWorker::OpenList(const QString& region) const {
    auto stream = std::make_unique<ListForRatingStream>(FileName);
    const IXMLListForRating list = stream->Head();
    // A child the document lacks is a stand-in handle, not a null one: presence is Exists().
    if (list.IsNull())
        throw TListRefused(QStringLiteral("!!! Документ не соответствует XML схеме \"ListForRating\""));
    // A "ListInfo" after the objects is not missing: the list is refused for where it stands.
    if (!list.ListInfo().Exists())
        throw TListRefused(stream->ListInfoFollowsObjects()
                               ? QStringLiteral("!!! Документ содержит элемент \"ListInfo\" после элемента \"Objects\"")
                               : QStringLiteral("!!! Документ не содержит элемент \"ListInfo\""));
    if (region != list.ListInfo().Region())
        throw TListRefused(QStringLiteral("Регион в базе данных отличается от региона в загружаемом файле!!!"));
    if (!list.Objects().Exists())
        throw TListRefused(QStringLiteral("!!! Документ не содержит элемент \"Objects\""));
    return stream;
}
