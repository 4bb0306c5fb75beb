#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <span>
#include <unordered_map>

namespace db {
class Connection;
} // namespace db

// A statement of the record with the values it holds (BuildingRecord.cpp).
struct TBuildingStatement;

// The values of one object of the Buildings table as an import reads them: the object's part of
// the record below. A member counts as set when it holds a text that is not empty, a number that
// is not negative, a date of at least 3 days (days since 1899-12-30), or a Payer that is not
// null; each starts not set. An update writes the set members only.
struct TBuildingValues {
    QString CadastralNo; // normalised "%02d:%02d:%07d:%04d", the duplicate key
    QString CadastralNo2;
    QString CadastralBlock;
    int ObjectTypeID = -1;
    int VRIsNo = -1;
    int PodgrNo = -1;
    double Area = -1;
    QString BuildingName;
    QString Assignation;
    QString CadastralNoOKS;
    int YearBuilt = -1;
    int YearUsed = -1;
    QString Floors;
    QString UndergroundFloors;
    QString ParentCadastralNo;
    QString OKATO;
    int MOsID = -1;  // the object's municipality, for the importer; never written
    QString MOsName; // its name, for the importer; never written
    QString KLADR;
    QString PostalCode;
    QString District;
    QString City;
    QString Locality;
    QString Street;
    QString Dom;
    QString AddressNote;
    QString FlatFloors;
    QString KeyParameters;
    QString Wall;
    int DegreeReadiness = -1;
    double SCCost = -1;
    double Cost = -1;
    double NewSCCost = -1;
    double NewCost = -1;
    double Rate = -1;
    double NewRate = -1;
    QVariant Payer; // null, or a boolean
    double Deduction = -1;
    QString Note;
    QString Note2;
    double DateSaveXML = 0;
    QString DocNoXML;
    QString DocNameXML;
    double DocDateXML = 0;
};

// One object's values with what the running import needs to write them. The importer keeps one
// record for its whole run: ClearBuildingData before each object, SetBuildingField for each value
// read, then InsertBuilding or UpdateBuilding.
struct DB_DATA : TBuildingValues {
    // --- the import's part: set once by the importer, kept by ClearBuildingData ---
    db::Connection* Connection = nullptr; // the importer's own connection to the project database
    int DefaultVRIsNo = 0;                // functional group given to a new row that has none
    int DefaultPodgrNo = -1;              // sub-group given to a row whose sub-group is refused
    int UnspecifiedMOID = -1;             // ID of the municipality "<Не указано>" once known
    QString DefaultKLADR;                 // code of the region's placeholder settlement once known
    int ID = 0;                           // Buildings.ID of the row UpdateBuilding writes
    // Why the last InsertBuilding or UpdateBuilding failed (a line for the import's protocol).
    QString LastError;

    // The insert statements by the rows they insert and the update statements by the columns they
    // set, prepared once on StatementConnection.
    std::unordered_map<std::size_t, std::shared_ptr<TBuildingStatement>> InsertStatements;
    std::unordered_map<quint64, std::shared_ptr<TBuildingStatement>> UpdateStatements;
    db::Connection* StatementConnection = nullptr;
    // The texts the last statement was given, in UTF-8: made once, large enough for every column
    // at its width, so that a run of millions of records neither allocates for its texts nor
    // has SQLite convert them.
    QByteArray BoundTexts;
};

// Rows inserted by the running import: the command that started it sets it to 0 and, after the
// import, compacts the database when it is above 10, else reloads its tab. Only the import's
// worker changes it while the import runs.
extern int InsertedRecordCount;

// Puts the not-set value into every member of the object's part; the import's part stays.
void ClearBuildingData(DB_DATA& data);

// Swaps every member of the object's part of data and `other`; both import parts stay. An importer
// takes an object read elsewhere this way, without copying it, and gives back the one before,
// to be freed where the objects are made.
void SwapBuildingData(DB_DATA& data, DB_DATA& other);

// Stores value into the member of the column name (exact, case counts), converted to the
// member's type: a text, a whole number, a number, Payer as it is, a date as a date or a day
// number (a text is not read as a date). A name of no such member (PodgrNo among them) changes
// nothing and gives true; a value that cannot be converted gives false and leaves the member.
bool SetBuildingField(DB_DATA& data, const QString& name, const QVariant& value);

// Inserts the record as a new Buildings row. First the record itself is completed: a negative
// area, year, readiness, cost, rate or deduction becomes 0 and a null Payer true. Texts are cut
// to their columns' widths; empty texts, negative kind, group and sub-group and dates below 3
// days are stored as NULL. True when the row was written (InsertedRecordCount grows by 1); false
// with LastError set when the database refused it.
bool InsertBuilding(DB_DATA& data);

// Starts bringing the texts of values into the processor's cache, for values read in another
// thread that are written a little later: an insert reads every text, and waiting for each one
// from the other thread's cache then costs more than writing it.
void PrefetchBuildingTexts(const TBuildingValues& values);

// Inserts the rows as InsertBuilding inserts each (every row completed first), with one statement:
// all of them are written, or none. The rows take IDs one after the other in their order (the
// table's IDs grow by one per row), the last one the connection's last insert ID. True when they
// were written (InsertedRecordCount grows by their number); false with LastError set when the
// database refused the statement. A large import writes its new objects a few at a time: one
// statement for several rows costs SQLite much less than a statement per row.
bool InsertBuildings(DB_DATA& data, std::span<TBuildingValues* const> rows);

// Writes the set members, cut as the insert cuts them, into the row data.ID; the cadastral
// numbers are never changed and nothing is written as NULL. The record stays as it is. True when
// the row was written or nothing was set; false with LastError set when the database refused it.
bool UpdateBuilding(DB_DATA& data);
