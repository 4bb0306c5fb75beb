#include "building/ExcelKinds.h"

#include "building/BuildingRecord.h"
#include "building/FunctionData.h"
#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/exchange/ExistingNumbers.h"
#include "common/exchange/ThreadLoadExcel.h"
#include "common/ui/ErrorMessage.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// The smallest area that counts (square metres).
constexpr double kMinArea = 0.0001;
// A stored date this close to a day (days) is that day's date.
constexpr double kSameDate = 0.1;
// Day count of 2 January 1900: a date before it counts as no date.
constexpr double kFirstDay = 3;
// The widest municipality name MOs holds.
constexpr int kMONameWidth = 150;

struct ObjectTypeText {
    const char* text;
    int id;
};

// The object types a sheet names, compared exactly (case counts).
constexpr ObjectTypeText kObjectTypes[] = {
    {"Здание", 3},
    {"Помещение", 4},
    {"Сооружение", 5},
    {"Машино-место", 9},
};
// Any text that begins with it is an uncompleted construction.
constexpr int kUncompletedType = 8;

std::optional<int> ObjectTypeOf(const QString& text) {
    for (const ObjectTypeText& type : kObjectTypes)
        if (text == QString::fromUtf8(type.text)) return type.id;
    if (text.startsWith(QStringLiteral("Объект"))) return kUncompletedType;
    return std::nullopt;
}

const QString kBadData = QStringLiteral("содержит неверные данные");

// The day a stored DateSaveXML is matched on: a row's date is a whole day, so a stored date within
// a tenth of a day of one is that day's; an object without a date is listed as day 0 (undated).
std::optional<int> StoredObjectDay(const std::optional<double>& date) {
    if (!date) return 0;
    const double day = std::round(*date);
    if (std::abs(*date - day) >= kSameDate || day < kFirstDay || day > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(day);
}

class BuildingsSheetRun {
public:
    explicit BuildingsSheetRun(TLoadExcelData& worker) : m_worker(worker), m_db(worker.Connection()) {}

    void Run();

private:
    bool SetUp();
    void ReadLookups();
    // Pass 1: the number and the date; false when the row is skipped (its line written).
    bool ReadKey();
    // Pass 2: every other mapped column; a refused cell never skips the row.
    void ReadColumns();
    void ReadColumn(const RELATION& relation);
    void StoreValue(int column, const QString& field, const excel::SheetCell& cell);
    void ReadKLADR(int column, const excel::SheetCell& cell);
    void ReadPodgrNo(int column, const excel::SheetCell& cell);
    // Steps that may write the municipality and the settlement; each undone alone on failure.
    void GiveMunicipality(TExcelRowWrite& write);
    void GiveSettlement(TExcelRowWrite& write);
    // The row to update: a stored row of the number and date, failing that one of the number
    // without a date; 0 for a new row. `undated`: the row found is one without a date.
    qint64 FindTarget(bool& undated) const;
    bool WriteRow();
    // The list of stored rows after the row was written to `id`.
    void NoteWritten(qint64 id, bool inserted, bool undatedTarget);

    TLoadExcelData& m_worker;
    db::Connection& m_db;
    DB_DATA m_data;
    // The objects a row may update, by number and day, read once a workbook.
    TExistingNumbers m_existing;
    std::optional<db::Statement> m_nextUndated;
    CadastralNumber m_number; // the row's number
    QHash<QString, int> m_mos;     // name -> ID, the first row of a name
    QHash<QString, int> m_posels;  // KLADR -> MOsID
    QSet<int> m_podgrups;
    bool m_newMO = false;          // the row's municipality was created by this row
    bool m_areaMissing = false;    // the area is mapped and its cell empty
    int m_loaded = 0;
};

bool BuildingsSheetRun::SetUp() {
    m_data.Connection = &m_db;
    m_data.DefaultVRIsNo = 0;
    m_data.DefaultPodgrNo = -1;
    try {
        m_data.UnspecifiedMOID = FindUnspecifiedMO(m_db);
        if (m_data.UnspecifiedMOID == -1) m_data.UnspecifiedMOID = GetUnspecifiedMO(m_db);
    } catch (const std::exception&) {
        m_data.UnspecifiedMOID = -1;
    }
    if (m_data.UnspecifiedMOID == -1) {
        m_worker.ProtocolLine(QStringLiteral("Ошибка при добавлении муниципального образования!!!"));
        return false;
    }
    try {
        m_existing = TExistingNumbers::ReadByDay(m_db, QStringLiteral("Buildings"), &StoredObjectDay);
        m_nextUndated.emplace(m_db, QStringLiteral("SELECT ID FROM Buildings WHERE CadastralNo = ? AND "
                                                   "DateSaveXML IS NULL ORDER BY ID LIMIT 1"));
    } catch (const std::exception& e) {
        m_worker.ProtocolLine(ErrorLine(e));
        return false;
    }
    ReadLookups();
    m_data.DefaultKLADR = FindUnspecifiedPosel(m_db, m_worker.RegionCode);
    return true;
}

void BuildingsSheetRun::ReadLookups() {
    db::Statement mos(m_db, QStringLiteral("SELECT ID, Name FROM MOs ORDER BY ID"));
    while (mos.step())
        if (!mos.isNull(1) && !m_mos.contains(mos.columnText(1))) m_mos.insert(mos.columnText(1), mos.columnInt(0));
    db::Statement posels(m_db, QStringLiteral("SELECT KLADR, MOsID FROM Posels"));
    while (posels.step())
        if (!posels.isNull(0)) m_posels.insert(posels.columnText(0), posels.isNull(1) ? -1 : posels.columnInt(1));
    db::Statement podgrups(m_db, QStringLiteral("SELECT PodgrNo FROM Podgrups"));
    while (podgrups.step())
        m_podgrups.insert(podgrups.columnInt(0));
}

bool BuildingsSheetRun::ReadKey() {
    bool numberSeen = false;
    bool dateSeen = false;
    for (const RELATION& relation : *m_worker.Relations) {
        const int column = relation.ExcelColumn;
        const excel::SheetCell& cell = m_worker.CellAt(column);
        if (relation.FieldName == QLatin1StringView("CadastralNo2")) {
            numberSeen = true;
            const auto number =
                cell.kind == excel::CellKind::Text ? ParseCadastralNo(TrimmedCellText(cell)) : std::nullopt;
            if (!number) {
                m_worker.CellLine(column, QStringLiteral("содержит неверный кадастровый номер"), true);
                return false;
            }
            m_number = *number;
            m_data.CadastralNo = FormatCadastralNo(*number);
        } else if (relation.FieldName == QLatin1StringView("DateSaveXML")) {
            dateSeen = true;
            // A date the calendar does not have (31.02.2019) names no object: the row is skipped.
            const CellValue<double> date = ReadCellDate(cell);
            if (date.isBad()) {
                m_worker.CellLine(column, kBadData, true);
                return false;
            }
            m_data.DateSaveXML = date.hasValue() ? std::floor(date.value) : 0;
        }
        if (numberSeen && dateSeen) break;
    }
    return numberSeen;
}

void BuildingsSheetRun::ReadColumns() {
    for (const RELATION& relation : *m_worker.Relations) {
        if (relation.FieldName == QLatin1StringView("CadastralNo") ||
            relation.FieldName == QLatin1StringView("DateSaveXML"))
            continue;
        try {
            ReadColumn(relation);
        } catch (const std::exception&) {
            m_worker.CellLine(relation.ExcelColumn, kBadData, false);
        }
    }
}

void BuildingsSheetRun::ReadColumn(const RELATION& relation) {
    const QString& field = relation.FieldName;
    const int column = relation.ExcelColumn;
    const excel::SheetCell& cell = m_worker.CellAt(column);
    if (cell.kind == excel::CellKind::Error) {
        m_worker.CellLine(column, kBadData, false);
        return;
    }
    if (field == QLatin1StringView("KLADR")) return ReadKLADR(column, cell);
    if (field == QLatin1StringView("PodgrNo")) return ReadPodgrNo(column, cell);
    if (field == QLatin1StringView("ObjectTypeName")) {
        if (const auto type = ObjectTypeOf(TrimmedCellText(cell)))
            m_data.ObjectTypeID = *type;
        else
            m_worker.CellLine(column, QStringLiteral("содержит неверный вид объекта недвижимости"), false);
        return;
    }
    if (field == QLatin1StringView("Payer")) {
        if (cell.kind == excel::CellKind::Boolean) {
            m_data.Payer = cell.number != 0;
            return;
        }
        const QString text = TrimmedCellText(cell).toUpper();
        if (text == QStringLiteral("НЕТ")) m_data.Payer = false;
        else if (text == QStringLiteral("ДА")) m_data.Payer = true;
        return;
    }
    if (field == QLatin1StringView("MOsName")) {
        m_data.MOsName = TrimmedCellText(cell);
        return;
    }
    StoreValue(column, field, cell);
}

// Every other column goes into the record by its type. An empty cell sets nothing, so an update
// keeps what is stored; a cell that is no value of the column's type is refused with its line.
void BuildingsSheetRun::StoreValue(int column, const QString& field, const excel::SheetCell& cell) {
    static const QSet<QString> kIntegers{QStringLiteral("YearBuilt"), QStringLiteral("YearUsed"),
                                         QStringLiteral("DegreeReadiness")};
    static const QSet<QString> kReals{QStringLiteral("Area"),    QStringLiteral("SCCost"), QStringLiteral("Cost"),
                                      QStringLiteral("NewSCCost"), QStringLiteral("NewCost"), QStringLiteral("Rate"),
                                      QStringLiteral("NewRate"), QStringLiteral("Deduction")};
    QVariant value;
    bool bad = false;
    if (kIntegers.contains(field)) {
        const CellValue<qint64> number = ReadCellInteger(cell);
        bad = number.isBad() || (number.hasValue() && number.value < 0);
        if (number.hasValue() && !bad) value = int(number.value);
    } else if (kReals.contains(field)) {
        const CellValue<double> number = ReadCellNumber(cell);
        bad = number.isBad() || (number.hasValue() && number.value < 0);
        if (number.hasValue() && !bad) value = number.value;
        if (field == QLatin1StringView("Area") && number.isEmpty()) m_areaMissing = true;
    } else if (field == QLatin1StringView("DocDateXML")) {
        const CellValue<double> date = ReadCellDate(cell);
        bad = date.isBad();
        if (date.hasValue()) value = date.value;
    } else if (cell.kind != excel::CellKind::Empty) {
        value = cell.text; // texts as they stand; the record cuts them to their columns
    }
    if (bad || (!value.isNull() && !SetBuildingField(m_data, field, value))) m_worker.CellLine(column, kBadData, false);
}

void BuildingsSheetRun::ReadKLADR(int column, const excel::SheetCell& cell) {
    const QString text = TrimmedCellText(cell);
    // An empty cell says nothing of the settlement, as an empty cell of any other column says
    // nothing of its value: a stored object keeps its own.
    bool undated = false;
    if (text.isEmpty() && FindTarget(undated) != 0) return;
    const QString code = PadKLADRCode(text);
    if (code.size() == 13) {
        m_data.KLADR = code;
        return;
    }
    m_data.KLADR = m_data.DefaultKLADR;
    m_worker.CellLine(column, QStringLiteral("содержит неверный КЛАДР"), false);
}

void BuildingsSheetRun::ReadPodgrNo(int column, const excel::SheetCell& cell) {
    const CellValue<qint64> number = ReadCellInteger(cell);
    // An empty cell leaves the stored group and sub-group as they are.
    if (number.isEmpty()) return;
    if (number.hasValue() && m_podgrups.contains(int(number.value))) {
        m_data.PodgrNo = int(number.value);
        m_data.VRIsNo = m_data.PodgrNo / 100;
        return;
    }
    m_data.PodgrNo = m_data.DefaultPodgrNo;
    m_data.VRIsNo = m_data.DefaultVRIsNo;
    m_worker.CellLine(column, QStringLiteral("содержит неверный номер подгруппы"), false);
}

void BuildingsSheetRun::GiveMunicipality(TExcelRowWrite& write) {
    if (m_data.MOsName.isEmpty()) return;
    const QString name = m_data.MOsName.left(kMONameWidth);
    if (const auto found = m_mos.constFind(name); found != m_mos.constEnd()) {
        m_data.MOsID = *found;
        return;
    }
    write.Begin();
    try {
        m_data.MOsID = db::CreateMunicipality(m_db, name, CopyRatesToMO);
    } catch (const std::exception& e) {
        if (!m_db.inTransaction()) throw;
        m_worker.RowWarning(ErrorLine(e));
        return;
    }
    m_newMO = true;
    m_mos.insert(name, m_data.MOsID);
    write.OnUndo([this, name] { m_mos.remove(name); });
}

void BuildingsSheetRun::GiveSettlement(TExcelRowWrite& write) {
    const QString code = m_data.KLADR;
    if (code.isEmpty() || code == m_data.DefaultKLADR) return;
    if (!m_worker.RegionTree || !m_worker.RegionTree->Contains(code)) {
        m_data.KLADR = m_data.DefaultKLADR;
        m_worker.RowWarning(QStringLiteral("неверный КЛАДР населенного пункта"));
        return;
    }
    // A settlement moves to another municipality only when the row names one: a sheet without
    // municipalities never takes a settlement away from the one it belongs to.
    const bool named = m_data.MOsID != -1;
    const int moId = named ? m_data.MOsID : m_data.UnspecifiedMOID;
    const auto found = m_posels.constFind(code);
    const bool exists = found != m_posels.constEnd();
    if (exists && !(named && (m_newMO || *found != moId))) return;
    const int oldMO = exists ? *found : -1;
    write.Begin();
    try {
        db::Savepoint savepoint(m_db);
        if (exists)
            m_db.execute(QStringLiteral("UPDATE Posels SET MOsID = ? WHERE KLADR = ?"), {moId, code});
        else
            m_db.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, ?)"), {moId, code});
        savepoint.release();
    } catch (const std::exception& e) {
        if (!m_db.inTransaction()) throw;
        m_worker.RowWarning(ErrorLine(e));
        return;
    }
    m_posels.insert(code, moId);
    write.OnUndo([this, code, exists, oldMO] {
        if (exists)
            m_posels.insert(code, oldMO);
        else
            m_posels.remove(code);
    });
}

// The row's day: its date is a whole day (0 without one).
int RowDay(double date) {
    return date >= kFirstDay ? int(date) : 0;
}

qint64 BuildingsSheetRun::FindTarget(bool& undated) const {
    const int day = RowDay(m_data.DateSaveXML);
    undated = false;
    if (day != 0)
        if (const auto id = m_existing.Find(m_number, day)) return *id;
    undated = true;
    return m_existing.Find(m_number, 0).value_or(0);
}

void BuildingsSheetRun::NoteWritten(qint64 id, bool inserted, bool undatedTarget) {
    const int day = RowDay(m_data.DateSaveXML);
    if (inserted) {
        m_existing.Add(m_number, day, id);
        return;
    }
    if (!undatedTarget || day == 0) return;
    // A dated row gave its date to an object without one: that object is now listed under the
    // date, and the number's next object without a date, if any, takes its place.
    m_existing.Remove(m_number, 0);
    m_existing.Add(m_number, day, id);
    db::Statement& next = *m_nextUndated;
    next.reset();
    next.bind(1, m_data.CadastralNo);
    if (next.step()) m_existing.Add(m_number, 0, next.columnInt64(0));
    next.reset();
}

bool BuildingsSheetRun::WriteRow() {
    if (m_areaMissing || (m_data.Area >= 0 && m_data.Area <= kMinArea))
        m_worker.RowWarning(QStringLiteral("отсутствует площадь"));
    for (auto [specific, cost] : {std::pair{&DB_DATA::SCCost, &DB_DATA::Cost}, {&DB_DATA::NewSCCost, &DB_DATA::NewCost}}) {
        double& sc = m_data.*specific;
        if (sc <= 0 && m_data.Area > kMinArea) sc = m_data.*cost / m_data.Area;
        // A specific cost of 0 asks to be derived: a cost without an area in the row leaves it to
        // the update, which divides by the stored area (a new row stores 0 all the same).
        if (sc == 0 && m_data.Area < 0 && m_data.*cost >= 0) sc = -1;
    }
    bool undated = false;
    const qint64 target = FindTarget(undated);
    if (target == 0) {
        if (m_data.VRIsNo == -1) m_data.VRIsNo = m_data.DefaultVRIsNo;
        if (!InsertBuilding(m_data)) return false;
        NoteWritten(m_db.lastInsertId(), true, false);
        return true;
    }
    m_data.ID = int(target);
    if (!UpdateBuilding(m_data)) return false;
    NoteWritten(target, false, undated);
    return true;
}

void BuildingsSheetRun::Run() {
    if (!SetUp()) return;
    m_worker.SetCountNoun(ObjectsNoun());
    const QString refused = QStringLiteral("дублирование кадастрового номера или ошибка в данных");
    while (m_worker.NextRow()) {
        ClearBuildingData(m_data);
        m_newMO = false;
        m_areaMissing = false;
        if (!ReadKey()) continue;
        ReadColumns();
        // The object is written in one statement, which the database undoes by itself when it
        // fails: the row's savepoint begins only before a municipality or settlement is written.
        TExcelRowWrite write(m_db, false);
        bool written = false;
        try {
            GiveMunicipality(write);
            GiveSettlement(write);
            written = WriteRow();
        } catch (const std::exception&) {
            // A failure that took the workbook's transaction with it (a full disk) ends the run.
            if (!m_db.inTransaction()) throw;
        }
        if (!written) {
            if (!m_db.inTransaction()) throw std::runtime_error(m_data.LastError.toStdString());
            write.Undo();
            m_worker.SkipRow(refused);
            continue;
        }
        write.Commit();
        m_worker.ShowProgress(++m_loaded);
        m_worker.CommitInBatches();
    }
    m_worker.ProtocolLine(ObjectsNoun().countedAfter(Participle(QStringLiteral("Загружен")), m_loaded));
}

} // namespace

namespace building {

void LoadBuildingsSheet(TLoadExcelData& worker) {
    BuildingsSheetRun(worker).Run();
}

} // namespace building
