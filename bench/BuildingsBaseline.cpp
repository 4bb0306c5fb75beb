#include "bench/BuildingsBaseline.h"

#include "bench/BenchReport.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

#include <QFile>

namespace bench {

namespace {

constexpr int kSettlements = 40;

struct Kind {
    int id;
    const char* name;
    const char* assignation;
};

constexpr Kind kKinds[] = {
    {3, "Здание", "Жилой дом"},
    {4, "Помещение", "Жилое помещение"},
    {5, "Сооружение", "Сооружение"},
    {8, "Объект незавершенного строительства", "Жилой дом"},
    {9, "Машино-место", "Машино-место"},
};

} // namespace

QStringList BuildingSettlementCodes() {
    QStringList codes;
    for (int i = 0; i < kSettlements; ++i)
        codes << QStringLiteral("07001%1%2").arg(i / 10 + 1, 3, 10, QLatin1Char('0')).arg(i % 10 + 1, 3, 10, QLatin1Char('0')) +
                     QStringLiteral("00");
    return codes;
}

QString BuildingMunicipalityOf(int settlement) {
    return QStringLiteral("Поселение %1").arg(settlement / 10 + 1);
}

BuildingRow GeneratedBuilding(qint64 i) {
    static const QStringList codes = BuildingSettlementCodes();
    const Kind& kind = kKinds[i % std::size(kKinds)];
    BuildingRow row;
    const qint64 block = i / 1000 + 1;
    const qint64 number = i % 1000 + 1;
    row.cadastralNo = QStringLiteral("07:01:%1:%2").arg(block, 7, 10, QLatin1Char('0')).arg(number, 4, 10, QLatin1Char('0'));
    row.cadastralNo2 = QStringLiteral("07:01:%1:%2").arg(block).arg(number);
    row.objectTypeId = kind.id;
    row.objectTypeName = QString::fromUtf8(kind.name);
    const int settlement = int(i % codes.size());
    row.kladr = codes[settlement];
    row.moName = BuildingMunicipalityOf(settlement);
    row.area = 20 + double(i % 400);
    row.cost = row.area * (10000 + double(i % 5000));
    row.scCost = row.cost / row.area;
    row.name = QStringLiteral("Объект %1").arg(i + 1);
    row.assignation = QString::fromUtf8(kind.assignation);
    row.yearBuilt = 1950 + int(i % 70);
    return row;
}

bool MakeBuildingProject(const QString& path) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    if (!QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), path)) return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db::Connection project(path);
    project.execute(QStringLiteral("UPDATE ProjectData SET KLADR = '0700000000000'"));
    return true;
}

double BuildingsBaselineSeconds(const QString& path, qint64 count) {
    if (!MakeBuildingProject(path)) return -1;
    db::Connection project(path);
    return Seconds([&] {
        db::Transaction transaction(project);
        db::Statement insert(project, QStringLiteral(
                                          "INSERT INTO Buildings (CadastralNo, CadastralNo2, ObjectTypeID, VRIsNo, Area, "
                                          "BuildingName, Assignation, YearBuilt, KLADR, SCCost, Cost, Payer) "
                                          "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 1)"));
        for (qint64 i = 0; i < count; ++i) {
            const BuildingRow row = GeneratedBuilding(i);
            insert.reset();
            insert.bindAll({row.cadastralNo, row.cadastralNo2, row.objectTypeId, row.area, row.name, row.assignation,
                            row.yearBuilt, row.kladr, row.scCost, row.cost});
            insert.exec();
        }
        transaction.commit();
    });
}

} // namespace bench
