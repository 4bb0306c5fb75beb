#pragma once

// What the benchmarks of the building program's imports share: the objects they generate, a
// project database made from the building template, and the baseline every import is measured
// against: SQLite alone inserting the same rows into Buildings with its indexes.

#include <QString>
#include <QStringList>

namespace bench {

// One generated object with the values an import of it stores.
struct BuildingRow {
    QString cadastralNo;  // normal form
    QString cadastralNo2; // as the list or sheet writes it
    int objectTypeId = 3;
    QString objectTypeName;
    QString kladr;
    QString moName;
    double area = 0;
    double cost = 0;
    double scCost = 0; // cost / area
    QString name;
    QString assignation;
    int yearBuilt = 0;
};

// The settlements the generated objects lie in: codes of region 07, one municipality each.
QStringList BuildingSettlementCodes();
QString BuildingMunicipalityOf(int settlement);

// Object i (from 0) of a generated region: the five kinds in turn, numbers in blocks of 1000.
BuildingRow GeneratedBuilding(qint64 i);

// A fresh project of region 07 at path, copied from the building template.
bool MakeBuildingProject(const QString& path);

// Seconds SQLite alone takes to insert objects 0 .. count - 1 into Buildings of a fresh project
// at path, in one transaction through one prepared statement, the table's indexes in place.
double BuildingsBaselineSeconds(const QString& path, qint64 count);

} // namespace bench
