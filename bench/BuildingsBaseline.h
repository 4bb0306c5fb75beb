#pragma once

// What the benchmarks of the building program's imports share: the objects they generate (as a
// valuation list or a workbook), a project database made from the building template, the region
// tree the imports take their settlements from, and the baseline every import is measured
// against: SQLite alone inserting the same rows into Buildings with its indexes.

#include <QString>
#include <QStringList>

#include <memory>

class KladrTree;

namespace bench {

// One generated object: what a list or a sheet gives of it, and the values an import stores.
// Texts a kind does not have are empty, numbers it does not have are -1 (stored as NULL or 0 as
// the import stores them).
struct BuildingRow {
    int kind = 0;          // 0 building, 1 construction, 2 uncompleted, 3 flat, 4 parking place
    int objectTypeId = 3;
    QString objectTypeName;
    QString cadastralNo;  // normal form
    QString cadastralNo2; // as the list or sheet writes it
    QString cadastralBlock;
    QString parentNo;
    QString cadastralNoOKS;
    QString name;
    QString assignationCode; // a building's assignation as the list codes it
    QString assignation;     // as stored
    QString wallCode;
    QString wall;
    int yearBuilt = -1;
    int yearUsed = -1;
    QString floors;
    QString keyParameterType;
    QString keyParameterValue;
    QString keyParameters; // as stored
    QString flatFloors;
    int degreeReadiness = -1;
    // The address: the settlement, its municipality and the parts as the list gives them.
    QString kladr;
    QString moName;
    QString okato;
    QString districtName;
    QString localityType;
    QString localityName;
    QString streetName;
    int house = 0;
    double area = -1;
    double cost = 0;
    double scCost = -1; // cost / area where there is an area

    // The address parts as stored.
    QString district() const;
    QString locality() const;
    QString street() const;
    QString dom() const;
};

// The settlements the generated objects lie in: codes of region 07, one municipality each.
QStringList BuildingSettlementCodes();
QString BuildingMunicipalityOf(int settlement);
// The region 07 of the classifier with those settlements, as a region tree.
std::shared_ptr<const KladrTree> BuildingRegionTree();

// Object i (from 0) of a generated region: the five kinds in turn, numbers in blocks of 1000.
BuildingRow GeneratedBuilding(qint64 i);

// A fresh project of region 07 at path, copied from the building template.
bool MakeBuildingProject(const QString& path);

// Writes objects 0 .. count - 1 as a valuation list of region 07 ("ListForRating" with the lists
// of the five kinds, each object in the list of its kind), UTF-8. False when it cannot be written.
bool WriteBuildingsValuationList(const QString& path, qint64 count);

// Seconds SQLite alone takes to insert objects 0 .. count - 1 into Buildings of a fresh project at
// path, every value an import stores, in one transaction through one prepared statement, the
// table's indexes in place; its connection opened and closed within the time, as an import's is.
// The rows are made between the timed batches. Negative when the project cannot be made.
double BuildingsBaselineSeconds(const QString& path, qint64 count);

} // namespace bench
