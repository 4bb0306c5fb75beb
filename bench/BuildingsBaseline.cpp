/*
 * Generates numbered objects of a made-up region and puts them to two uses: writing them as an XML
 * valuation list and inserting them straight into SQLite under a timer. GeneratedBuilding derives
 * an object from its index alone, so both uses get the same objects without sharing data, whatever
 * order or batches they ask in. A BuildingRow carries the coded form that AppendListObject writes
 * as well as the stored form that bindRow binds. BuildingsBaselineSeconds first has
 * MakeBuildingProject lay down a fresh database.
 */
#include "bench/BuildingsBaseline.h"

#include "bench/BenchReport.h"
#include "common/core/ListCodeTables.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/kladr/KladrTree.h"

#include <QFile>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace bench {

namespace {

// The functions below split this number into tens: settlements 0 to 9 fall under city 1, 30 to 39
// under city 4.
constexpr int kSettlements = 40;
// Rows made between two timed batches of the baseline.
constexpr qint64 kBaselineBatch = 10000;

// The five kinds in the order of the list's lists.
struct Kind {
    int id;
    const char* name; // as a sheet names it
    // The element around all objects of the kind; item is the element of a single object.
    const char* list;
    const char* item;
};

// Indexed by BuildingRow::kind. GeneratedBuilding tests kind by number, so reordering these
// entries would give objects the fields of another kind.
constexpr Kind kKinds[] = {
    {3, "Здание", "Buildings", "Building"},
    {5, "Сооружение", "Constructions", "Construction"},
    {8, "Объект незавершенного строительства", "Uncompleteds", "Uncompleted"},
    {4, "Помещение", "Flats", "Flat"},
    {9, "Машино-место", "CarParkingSpaces", "CarParkingSpace"},
};

const char* const kWallCodes[] = {"061001001001", "061001002001", "061001007001", "061001009000"};
const char* const kStreets[] = {"Ленина", "Мира", "Советская", "Садовая", "Школьная", "Лесная", "Новая", "Заречная"};
const char* const kLocalityKinds[] = {"с", "д", "п", "х"};

// Pads with zeros on the left and does not cut longer numbers: padded(12, 4) gives 0012.
QString padded(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The columns the baseline writes, the values every import of the generated objects stores.
const char* const kBaselineColumns[] = {
    "CadastralNo", "CadastralNo2", "CadastralBlock", "ObjectTypeID", "VRIsNo", "Area", "BuildingName",
    "Assignation", "CadastralNoOKS", "YearBuilt", "YearUsed", "Floors", "ParentCadastralNo", "OKATO", "KLADR",
    "District", "Locality", "Street", "Dom", "FlatFloors", "KeyParameters", "Wall", "DegreeReadiness", "SCCost",
    "Cost", "Payer"};

// Stores a text the object does not have as NULL instead of an empty string.
void bindText(db::Statement& insert, int index, const QString& text) {
    if (text.isEmpty()) insert.bindNull(index);
    else insert.bind(index, text);
}

// Binds by position, so the sequence here must match kBaselineColumns entry for entry; a column
// added there needs its bind at the same place. The reset comes first because the same prepared
// statement serves every row.
void bindRow(db::Statement& insert, const BuildingRow& row) {
    insert.reset();
    int p = 1;
    bindText(insert, p++, row.cadastralNo);
    bindText(insert, p++, row.cadastralNo2);
    bindText(insert, p++, row.cadastralBlock);
    insert.bind(p++, row.objectTypeId);
    insert.bind(p++, 0);
    // The -1 that marks a missing number becomes 0 here, as it does for the years, the readiness
    // and the specific cost below.
    insert.bind(p++, std::max(row.area, 0.0));
    bindText(insert, p++, row.name);
    bindText(insert, p++, row.assignation);
    bindText(insert, p++, row.cadastralNoOKS);
    insert.bind(p++, std::max(row.yearBuilt, 0));
    insert.bind(p++, std::max(row.yearUsed, 0));
    bindText(insert, p++, row.floors);
    bindText(insert, p++, row.parentNo);
    bindText(insert, p++, row.okato);
    bindText(insert, p++, row.kladr);
    bindText(insert, p++, row.district());
    bindText(insert, p++, row.locality());
    bindText(insert, p++, row.street());
    bindText(insert, p++, row.dom());
    bindText(insert, p++, row.flatFloors);
    bindText(insert, p++, row.keyParameters);
    bindText(insert, p++, row.wall);
    insert.bind(p++, std::max(row.degreeReadiness, 0));
    insert.bind(p++, std::max(row.scCost, 0.0));
    insert.bind(p++, row.cost);
    insert.bind(p++, 1);
}

// One object of the list in its element.
void AppendListObject(QByteArray& buf, const BuildingRow& row) {
    const Kind& kind = kKinds[row.kind];
    // Values are converted to UTF-8 but not escaped, so a generated text must not contain markup
    // characters such as & or a double quote.
    const auto text = [](const QString& value) { return value.toUtf8(); };
    buf += QByteArray("   <") + kind.item + " CadastralNumber=\"" + text(row.cadastralNo2) + "\">";
    buf += "<CadastralBlock>" + text(row.cadastralBlock) + "</CadastralBlock>";
    if (!row.parentNo.isEmpty())
        buf += "<ParentCadastralNumbers><CadastralNumber>" + text(row.parentNo) +
               "</CadastralNumber></ParentCadastralNumbers>";
    if (!row.name.isEmpty()) buf += "<Name>" + text(row.name) + "</Name>";
    // A building gives its assignation as a code, a construction or an uncompleted object gives it
    // as text, and flats and parking places have neither element.
    if (!row.assignationCode.isEmpty())
        buf += "<AssignationBuilding>" + text(row.assignationCode) + "</AssignationBuilding>";
    else if (!row.assignation.isEmpty())
        buf += "<AssignationName>" + text(row.assignation) + "</AssignationName>";
    // Collected apart because the place differs: for a flat or a parking place these elements
    // describe the building around it and go inside ParentOKS, otherwise they stand directly in
    // the object.
    QByteArray details;
    if (!row.wallCode.isEmpty())
        details += "<ElementsConstruct><Material Wall=\"" + text(row.wallCode) + "\"/></ElementsConstruct>";
    if (row.yearBuilt >= 0)
        details += "<ExploitationChar YearBuilt=\"" + QByteArray::number(row.yearBuilt) + "\" YearUsed=\"" +
                   QByteArray::number(row.yearUsed) + "\"/>";
    if (!row.floors.isEmpty()) details += "<Floors Floors=\"" + text(row.floors) + "\"/>";
    if (!row.cadastralNoOKS.isEmpty())
        buf += "<ParentOKS><CadastralNumberOKS>" + text(row.cadastralNoOKS) + "</CadastralNumberOKS>" + details +
               "</ParentOKS>";
    else
        buf += details;
    if (!row.keyParameterType.isEmpty())
        buf += "<KeyParameters><KeyParameter Type=\"" + text(row.keyParameterType) + "\" Value=\"" +
               text(row.keyParameterValue) + "\"/></KeyParameters>";
    if (row.area >= 0) buf += "<Area>" + QByteArray::number(row.area, 'f', 1) + "</Area>";
    if (!row.flatFloors.isEmpty())
        buf += "<PositionInObject><Levels><Level Number=\"" + text(row.flatFloors) + "\"/></Levels></PositionInObject>";
    // Name and type of each address part are separate attributes here, while the table stores them
    // joined, as district(), locality(), street() and dom() build them.
    buf += "<Location><OKATO>" + text(row.okato) + "</OKATO><KLADR>" + text(row.kladr) +
           "</KLADR><District Name=\"" + text(row.districtName) + "\" Type=\"р-н\"/><Locality Name=\"" +
           text(row.localityName) + "\" Type=\"" + text(row.localityType) + "\"/><Street Name=\"" +
           text(row.streetName) + "\" Type=\"ул\"/><Level1 Value=\"" + QByteArray::number(row.house) +
           "\" Type=\"д\"/></Location>";
    buf += "<CadastralCost Value=\"" + QByteArray::number(row.cost, 'f', 2) + "\" Unit=\"383\"/>";
    if (row.degreeReadiness >= 0)
        buf += "<DegreeReadiness>" + QByteArray::number(row.degreeReadiness) + "</DegreeReadiness>";
    buf += QByteArray("</") + kind.item + ">\n";
}

} // namespace

QString BuildingRow::district() const {
    return QStringLiteral("р-н ") + districtName;
}

// Settlement 0 has type "с" and name "Пункт 1", which gives "с. Пункт 1".
QString BuildingRow::locality() const {
    return localityType + QStringLiteral(". ") + localityName;
}

QString BuildingRow::street() const {
    return QStringLiteral("ул. ") + streetName;
}

QString BuildingRow::dom() const {
    return QStringLiteral("д. %1").arg(house);
}

// A code is 07001, three digits of city, three of settlement and 00, thirteen in all. Index 12
// gives city 2 and settlement 3 in it: 0700100200300.
QStringList BuildingSettlementCodes() {
    QStringList codes;
    for (int i = 0; i < kSettlements; ++i)
        codes << QStringLiteral("07001%1%2").arg(i / 10 + 1, 3, 10, QLatin1Char('0')).arg(i % 10 + 1, 3, 10, QLatin1Char('0')) +
                     QStringLiteral("00");
    return codes;
}

// Ten neighbouring settlements share a municipality: index 12 gives "Поселение 2". The division
// must stay in step with the city part of BuildingSettlementCodes.
QString BuildingMunicipalityOf(int settlement) {
    return QStringLiteral("Поселение %1").arg(settlement / 10 + 1);
}

std::shared_ptr<const KladrTree> BuildingRegionTree() {
    std::vector<KladrEntry> entries{{QStringLiteral("Регион"), QStringLiteral("0700000000000"), {}, {}, QStringLiteral("0")},
                                    {QStringLiteral("Район р-н"), QStringLiteral("0700100000000"), {}, {}, QStringLiteral("0")}};
    for (const QString& code : BuildingSettlementCodes()) {
        // The city's code keeps the first eight digits and zeroes the rest: 0700100200300 gives
        // 0700100200000.
        const QString city = code.left(8) + QStringLiteral("00000");
        if (entries.back().CODE != city) entries.push_back({QStringLiteral("Город ") + city, city, {}, {}, QStringLiteral("0")});
        entries.push_back({QStringLiteral("Пункт ") + code, code, {}, {}, QStringLiteral("0")});
    }
    return std::make_shared<const KladrTree>(KladrTree::Build(entries));
}

// Uses no random numbers and no state besides the constant code list, so an index gives the same
// object on every call. Fields that a kind lacks keep their defaults, and the writers above rely
// on that to leave out elements or store NULL and 0.
BuildingRow GeneratedBuilding(qint64 i) {
    static const QStringList codes = BuildingSettlementCodes();
    BuildingRow row;
    row.kind = int(i % std::size(kKinds));
    const Kind& kind = kKinds[row.kind];
    row.objectTypeId = kind.id;
    row.objectTypeName = QString::fromUtf8(kind.name);
    const bool building = row.kind == 0;
    const bool constructed = row.kind == 1 || row.kind == 2; // a construction or an uncompleted one
    const bool inBuilding = row.kind >= 3;                    // a flat or a parking place
    const qint64 block = i / 1000 + 1;
    const qint64 number = i % 1000 + 1;
    // The padded number is what the table stores, the plain one what the list shows. Index 2503
    // falls in block 3 as number 504: 07:01:0000003:0504 against 07:01:3:504.
    row.cadastralNo = QStringLiteral("07:01:") + padded(block, 7) + u':' + padded(number, 4);
    row.cadastralNo2 = QStringLiteral("07:01:%1:%2").arg(block).arg(number);
    row.cadastralBlock = QStringLiteral("07:01:") + padded(block, 7);
    // Numbers in a block run from 1 to 1000, so adding 1000 gives a parent that is not itself one
    // of the generated objects.
    if (!inBuilding) row.parentNo = QStringLiteral("07:01:%1:%2").arg(block).arg(number + 1000);
    // A flat points to the building of its own group of five: number 504 gives 504 - 4 + 1 = 501.
    if (inBuilding) row.cadastralNoOKS = QStringLiteral("07:01:%1:%2").arg(block).arg(number - number % 5 + 1);
    if (row.kind < 2) row.name = QStringLiteral("Объект %1").arg(i + 1);
    if (building) {
        // i / 5 counts the objects within their kind, so buildings 0, 5 and 10 take entries 0, 1
        // and 2. The table must have at least three entries, and KeyParameterKinds below at least
        // seven.
        const CodeText& assignation = BuildingAssignations()[std::size_t(i / 5 % 3)];
        row.assignationCode = QString::fromLatin1(assignation.code);
        row.assignation = QString::fromUtf8(assignation.text);
    } else if (constructed) {
        row.assignation = QStringLiteral("Сооружение");
    }
    if (building || inBuilding) {
        row.wallCode = QString::fromLatin1(kWallCodes[i / 5 % std::size(kWallCodes)]);
        // The list carries the code and the table the text; a code without an entry leaves the
        // text empty.
        row.wall = FindCodeText(WallMaterials(), row.wallCode).value_or(QString());
    }
    if (row.kind != 2) {
        row.yearBuilt = 1950 + int(i % 70);
        row.yearUsed = row.yearBuilt + 1;
        row.floors = QString::number(1 + i % 9);
    }
    if (constructed) {
        const KeyParameterKind& parameter = KeyParameterKinds()[std::size_t(i / 5 % 7)];
        row.keyParameterType = QString::fromLatin1(parameter.code);
        row.keyParameterValue = QString::number(10 + i % 90) + QStringLiteral(".5");
        row.keyParameters = QString::fromUtf8(parameter.name) + QStringLiteral(" = ") + row.keyParameterValue +
                            QString::fromUtf8(parameter.unit);
    }
    if (row.kind == 3) row.flatFloors = QString::number(1 + i / 5 % 9);
    if (row.kind == 2) row.degreeReadiness = int(i % 100);

    // Since 40 is a multiple of the five kinds, a settlement holds objects of one kind: 13, 53 and
    // 93 are all flats in settlement 13.
    const int settlement = int(i % codes.size());
    row.kladr = codes[settlement];
    row.moName = BuildingMunicipalityOf(settlement);
    row.okato = QStringLiteral("784010%1").arg(settlement, 5, 10, QLatin1Char('0'));
    row.districtName = QStringLiteral("Район %1").arg(settlement / 10 + 1);
    row.localityType = QString::fromUtf8(kLocalityKinds[settlement % 4]);
    row.localityName = QStringLiteral("Пункт %1").arg(settlement + 1);
    // Settlement, street and house turn over like the digits of a counter: the street changes
    // after 40 objects, the house after 40 * 8 = 320. Addresses repeat after 320 * 120 = 38400
    // objects.
    row.streetName = QString::fromUtf8(kStreets[i / 40 % std::size(kStreets)]);
    row.house = 1 + int(i / 320 % 120);

    if (!constructed) row.area = 20 + double(i % 400);
    // Constructions and uncompleted objects have no area, so 50 takes its place and scCost stays
    // -1. For index 2503 the area is 123 and the cost 123 * 12503 = 1537869.
    row.cost = (constructed ? 50 : std::max(row.area, 0.0)) * (10000 + double(i % 5000));
    if (row.area > 0) row.scCost = row.cost / row.area;
    return row;
}

bool MakeBuildingProject(const QString& path) {
    // QFile::copy does not overwrite, so the old file has to go first. Its -wal and -shm files go
    // too, or SQLite could take them for part of the new database.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    if (!QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), path)) return false;
    // The copy inherits the template's permissions, and a read-only template would make the update
    // below fail.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db::Connection project(path);
    project.execute(QStringLiteral("UPDATE ProjectData SET KLADR = '0700000000000'"));
    return true;
}

bool WriteBuildingsValuationList(const QString& path, qint64 count) {
    // Data goes to a temporary file that replaces path at commit, so an early return leaves an
    // existing list as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray buf;
    buf.reserve(1 << 21);
    buf += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ListForRating Version=\"04\">\n"
           " <ListInfo DateForm=\"2024-01-15\" GUID=\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\">\n  <Region>07</Region>\n"
           "  <Quantity>" +
           QByteArray::number(count) + "</Quantity>\n </ListInfo>\n <Objects>\n";
    const qint64 kinds = qint64(std::size(kKinds));
    for (qint64 kind = 0; kind < kinds; ++kind) {
        buf += QByteArray("  <") + kKinds[kind].list + ">\n";
        // Steps through the indexes of one kind, as GeneratedBuilding takes the kind from i % 5.
        // With a count of 12, kind 0 gets 0, 5, 10 and kind 4 gets 4, 9.
        for (qint64 i = kind; i < count; i += kinds) {
            AppendListObject(buf, GeneratedBuilding(i));
            // Writing out at about 1 MiB keeps memory use independent of count.
            if (buf.size() > (1 << 20)) {
                if (file.write(buf) != buf.size()) return false;
                buf.clear();
            }
        }
        buf += QByteArray("  </") + kKinds[kind].list + ">\n";
    }
    buf += " </Objects>\n</ListForRating>\n";
    if (file.write(buf) != buf.size()) return false;
    return file.commit();
}

double BuildingsBaselineSeconds(const QString& path, qint64 count) {
    if (!MakeBuildingProject(path)) return -1;
    QStringList names;
    for (const char* column : kBaselineColumns)
        names << QString::fromLatin1(column);
    const QString sql = QStringLiteral("INSERT INTO Buildings (") + names.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") +
                        QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
    // The connection is opened and closed inside the timing, as an import opens and closes its own
    // (closing writes the rows into the database file).
    double seconds = 0;
    // Held by pointer so that reset() can close the connection inside a timed step.
    auto project = std::make_unique<db::Connection>();
    seconds += Seconds([&] { project->open(path); });
    {
        // The inner scope destroys the transaction and the statement before the connection they
        // use is closed. Preparing the statement is not timed.
        db::Statement insert(*project, sql);
        db::Transaction transaction(*project);
        std::vector<BuildingRow> rows;
        rows.reserve(std::size_t(std::min(count, kBaselineBatch)));
        // Only the inserts of a batch are timed, not the making of its rows. A count of 25000 runs
        // as batches of 10000, 10000 and 5000.
        for (qint64 first = 0; first < count; first += kBaselineBatch) {
            rows.clear();
            for (qint64 i = first; i < std::min(count, first + kBaselineBatch); ++i)
                rows.push_back(GeneratedBuilding(i));
            seconds += Seconds([&] {
                for (const BuildingRow& row : rows) {
                    bindRow(insert, row);
                    insert.exec();
                }
            });
        }
        seconds += Seconds([&] { transaction.commit(); });
    }
    seconds += Seconds([&] { project.reset(); });
    return seconds;
}

} // namespace bench
