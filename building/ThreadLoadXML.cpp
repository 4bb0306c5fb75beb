#include "building/ThreadLoadXML.h"

#include "building/BuildingRecord.h"
#include "building/DataMode.h"
#include "building/FunctionData.h"
#include "building/ObjectReading.h"
#include "common/core/CadastralNo.h"
#include "common/core/EchoedValue.h"
#include "common/core/Plural.h"
#include "common/core/Prefetch.h"
#include "common/db/Connection.h"
#include "common/db/Platform.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/exchange/ExistingNumbers.h"
#include "common/exchange/LargeLoad.h"
#include "common/exchange/SettlementFinder.h"
#include "common/ui/ErrorMessage.h"
#include "common/xml/ListForRating.h"
#include "common/xml/ListForRatingReadAhead.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

std::atomic<int> FileObjectCount{0};
std::atomic<int> FileLoadedCount{0};
std::unique_ptr<TExistingNumbers> ExistingBuildings;

namespace {

constexpr int kKLADRLength = 13;

QString LoadedLabel(int loaded) {
    return QStringLiteral("Всего загружено: %1").arg(loaded) + ObjectsNoun().of(loaded);
}

// A refused or failed document's line: its reason, marked as serious.
QString RefusalLine(const QString& reason) {
    return reason.startsWith(QStringLiteral("!!! ")) ? reason : QStringLiteral("!!! ") + reason;
}

QString SkippedLine(const QString& number, const QString& why) {
    return QStringLiteral("!!! Объект ") + number + QStringLiteral(" пропущен: ") + why;
}

// New objects inserted by one statement: one statement for several rows costs SQLite much less
// than a statement per row (the table's cursors and its AUTOINCREMENT counter are opened once).
constexpr std::size_t kInsertBatch = 16;

// After a write the database refused: a failure that took the transaction with it (a full disk,
// an I/O error) ends the file.
void EndFileIfTransactionLost(const DB_DATA& data) {
    if (!data.Connection->inTransaction()) throw std::runtime_error(data.LastError.toStdString());
}

} // namespace

// The new objects of a file waiting to be inserted a batch at a time, and the protocol lines
// reported since the first of them came: a line about an object the database refused follows
// that object's own lines, as it would if the object had been written alone. Each object's
// values stay where the reading threads handed them over, to be freed there: the batch is
// inserted before the reader's batch they came in is left.
struct TInsertBatch {
    struct Object {
        TBuildingValues* values = nullptr;
        CadastralNumber number;
        qsizetype linesEnd = 0; // the held lines up to the object's own last one
    };
    std::array<Object, kInsertBatch> objects;
    std::size_t count = 0; // objects waiting, from the first slot on
    QStringList heldLines;

    bool Holds(const CadastralNumber& number) const {
        const quint64 key = CadastralNoKey(number);
        for (std::size_t i = 0; i < count; ++i)
            if (CadastralNoKey(objects[i].number) == key) return true;
        return false;
    }
};

TLoadXML::TLoadXML(Pass pass, QObject* owner) : TLoadListWorker(pass, owner) {}

void TLoadXML::TakeSnapshot() {
    TLoadListWorker::TakeSnapshot(Tdm::DatabasePath(), dm ? dm->RegionCode() : QString());
}

void TLoadXML::OnFailure(const std::exception_ptr& error) {
    Line(RefusalLine(ErrorLine(error)));
}

void TLoadXML::Execute() {
    LoadDocument();
}

void TLoadXML::Line(const QString& text) {
    if (m_batch && m_batch->count > 0) m_batch->heldLines << text;
    else ReportProtocolLine(text);
}

void TLoadXML::ReleaseHeldLines() {
    if (!m_batch) return;
    for (const QString& line : std::exchange(m_batch->heldLines, {}))
        ReportProtocolLine(line);
    m_batch->count = 0;
}

bool TLoadXML::UsePlaceholder(const TObjectReading& object, DB_DATA& data, TBuildingValues& values,
                              bool lineAboutCode) {
    const QString& number = values.CadastralNo;
    try {
        if (data.DefaultKLADR.isEmpty())
            data.DefaultKLADR = GetUnspecifiedPosel(*data.Connection, data.UnspecifiedMOID, RegionCode);
    } catch (const std::exception&) {
        // A failure that rolled the whole transaction back is not the settlement's alone.
        if (!data.Connection->inTransaction()) throw;
    }
    if (data.DefaultKLADR.isEmpty()) {
        Line(SkippedLine(number, QStringLiteral("ошибка при добавлении населенного пункта")));
        return false;
    }
    if (lineAboutCode) {
        if (object.kladrText.isEmpty())
            Line(QStringLiteral("Объект ") + number + QStringLiteral(" -> отсутствует KLADR населенного пункта"));
        else
            Line(QStringLiteral("Объект ") + number +
                 QStringLiteral(" -> неверный KLADR населенного пункта (") + EchoedValue(object.code) + u')');
    }
    values.KLADR = data.DefaultKLADR;
    return true;
}

bool TLoadXML::ReadAddress(const TObjectReading& object, DB_DATA& data, TBuildingValues& values,
                           TSettlementFinder& settlements) {
    const QString& number = values.CadastralNo;
    if (!object.hasLocation) {
        Line(QStringLiteral("Объект ") + number + QStringLiteral(" ошибка -> отсутствует адрес"));
        return UsePlaceholder(object, data, values, false);
    }
    const QString& code = object.code;
    if (code.size() != kKLADRLength) return UsePlaceholder(object, data, values, true);
    if (settlements.Find(code)) {
        values.KLADR = code;
        return true;
    }
    try {
        if (const auto settlement = settlements.FindOrCreate(code)) {
            values.KLADR = settlement->code;
            return true;
        }
    } catch (const std::exception&) {
        if (!data.Connection->inTransaction()) throw;
        Line(SkippedLine(number, QStringLiteral("ошибка при добавлении населенного пункта")));
    }
    return UsePlaceholder(object, data, values, true);
}

bool TLoadXML::StoreObject(DB_DATA& data, TObjectReading& object, int& stored) {
    const CadastralNumber& number = *object.number;
    // An object found twice in the batch updates the row of the first.
    if (m_batch->Holds(number)) stored += InsertBatch(data);
    if (const auto id = ExistingBuildings->Find(number)) {
        // The record writes the object's values and gives them back, to be freed where they were made.
        SwapBuildingData(data, *object.values);
        data.ID = int(*id);
        const bool updated = UpdateBuilding(data);
        SwapBuildingData(data, *object.values);
        if (!updated) return false;
        ++stored;
        return true;
    }
    object.values->VRIsNo = data.DefaultVRIsNo;
    object.values->Payer = true;
    TInsertBatch::Object& slot = m_batch->objects[m_batch->count];
    slot.values = object.values.get();
    slot.number = number;
    slot.linesEnd = m_batch->heldLines.size();
    if (++m_batch->count == kInsertBatch) stored += InsertBatch(data);
    return true;
}

int TLoadXML::InsertBatch(DB_DATA& data) {
    TInsertBatch& batch = *m_batch;
    const std::size_t count = batch.count;
    if (count == 0) return 0;
    std::array<TBuildingValues*, kInsertBatch> rows{};
    std::array<bool, kInsertBatch> refused{};
    for (std::size_t i = 0; i < count; ++i)
        rows[i] = batch.objects[i].values;
    if (InsertBuildings(data, std::span(rows.data(), count))) {
        const qint64 first = data.Connection->lastInsertId() - qint64(count) + 1;
        for (std::size_t i = 0; i < count; ++i)
            ExistingBuildings->Add(batch.objects[i].number, first + qint64(i));
    } else {
        EndFileIfTransactionLost(data);
        // The statement wrote none of them: each is written alone, so that only the refused
        // ones are left out.
        for (std::size_t i = 0; i < count; ++i) {
            if (InsertBuildings(data, std::span(&rows[i], 1))) {
                ExistingBuildings->Add(batch.objects[i].number, data.Connection->lastInsertId());
            } else {
                EndFileIfTransactionLost(data);
                refused[i] = true;
            }
        }
    }
    int written = 0;
    qsizetype line = 0;
    const QStringList held = std::exchange(batch.heldLines, {});
    batch.count = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (; line < batch.objects[i].linesEnd; ++line)
            ReportProtocolLine(held[line]);
        if (refused[i]) ReportProtocolLine(SkippedLine(rows[i]->CadastralNo, QStringLiteral("ошибка при добавлении")));
        else ++written;
    }
    for (; line < held.size(); ++line)
        ReportProtocolLine(held[line]);
    return written;
}

namespace {

using ObjectsAhead = ListForRatingReadAhead<TObjectReading>;

// Some 2 000 objects read ahead (a few megabytes) keep the writer going while the reading threads
// wait for the processor on a busy machine.
constexpr int kReadAheadDepth = 32;

int Kilobytes(qint64 bytes) {
    return int(bytes / 1024);
}

// Reading an object's values costs about twice its parsing, and more than writing it: the objects
// are read in up to three threads beside the one that parses them and the writer, as the
// processors the process may run on allow (not the machine's: a process bound to one processor
// gains nothing from more). Each object's document is freed in the parsing thread that made it.
int ReadingThreads() {
    constexpr int kMost = 3;
    const int processors = TLoadXML::ReadingProcessors > 0 ? TLoadXML::ReadingProcessors : db::UsableProcessors();
    return std::clamp(processors - 2, 1, kMost);
}

void ReadObject(ListForRatingObject& object, TObjectReading& reading) {
    if (const int kind = ObjectKindOfList(object.List)) reading = ReadListObject(kind, object.Item);
}

} // namespace

// One file being loaded: its objects read ahead, its transaction, what its objects share, and its
// counts. The members go in reverse order: the run's list is dropped when stale and the
// transaction rolled back (unless committed) before the reading threads stop.
struct TLoadXML::FileLoad {
    FileLoad(std::unique_ptr<ListForRatingStream> stream, db::Connection& connection)
        : objects(std::move(stream), kReadAheadDepth, &ReadObject, ObjectsAhead::Stages::Two,
                  ReadingThreads(), ReadingThreadStarter),
          transaction(connection, db::Transaction::Bulk) {
        data.Connection = &connection;
        data.DefaultVRIsNo = 0;
    }

    // The next object of the file where it waits, or null at the end; a fault of the document is
    // marked as such.
    ObjectsAhead::Item* Next() {
        try {
            return objects.Next();
        } catch (...) {
            documentFault = true;
            throw;
        }
    }

    ObjectsAhead objects;
    const int insertedBefore = InsertedRecordCount;
    db::Transaction transaction;
    DB_DATA data;
    std::optional<TSettlementFinder> settlements;
    TDropListWhenStale existingList{ExistingBuildings};
    // The objects' indexes take a list's entries at the end of their runs while it comes in order.
    std::optional<TLargeLoad> largeLoad;
    TInsertBatch batch;
    int taken = 0;  // the objects of the five lists read
    int stored = 0; // the objects written
    bool cancelled = false;
    bool documentFault = false;
};

std::unique_ptr<ListForRatingStream> TLoadXML::OpenListOrRefuse() {
    try {
        return OpenList(RegionCode);
    } catch (const std::exception& e) {
        Line(RefusalLine(ErrorLine(e)));
        return nullptr;
    }
}

bool TLoadXML::PrepareFile(FileLoad& file) {
    db::Connection& connection = *file.data.Connection;
    try {
        file.data.UnspecifiedMOID = GetUnspecifiedMO(connection);
    } catch (const std::exception& e) {
        Line(QStringLiteral("Ошибка при добавлении муниципального образования!!! ") + ErrorLine(e));
        return false;
    }
    file.data.DefaultKLADR = FindUnspecifiedPosel(connection, RegionCode);
    file.settlements.emplace(connection, TSettlementFinder::Classifier{RegionCode, RegionTree, AltNames},
                             file.data.UnspecifiedMOID, "rowid");
    if (!ExistingBuildings)
        ExistingBuildings =
            std::make_unique<TExistingNumbers>(TExistingNumbers::Read(connection, QStringLiteral("Buildings")));
    file.largeLoad.emplace(connection, QStringLiteral("Buildings"), TLargeLoad::Indexes::KeptWhenOrdered);
    return true;
}

void TLoadXML::LoadDocument() {
    TakeProjectRegion();
    // The list is read one object at a time, so that a list of any size costs little memory. Its
    // head is checked before anything is written for it; its objects are read in threads of their
    // own while the ones before are written.
    std::unique_ptr<ListForRatingStream> stream = OpenListOrRefuse();
    if (!stream) return;
    FileLoad file(std::move(stream), Db());
    if (!PrepareFile(file)) return;
    m_batch = &file.batch;
    struct ForgetBatch {
        TInsertBatch*& batch;
        ~ForgetBatch() { batch = nullptr; }
    } forgetBatch{m_batch};

    // The bar follows the file read so far (in kilobytes); the objects of the file are known only
    // at its end.
    ReportRange(0, std::max(1, Kilobytes(file.objects.FileSize())));
    try {
        LoadObjects(file);
        if (file.taken == 0) {
            file.transaction.rollback();
            InsertedRecordCount = file.insertedBefore;
            Line(QStringLiteral("!!! Документ не содержит элемент загружаемых объектов"));
            return;
        }
        if (!file.cancelled) Commit(file);
    } catch (const std::exception& e) {
        AbandonFile(file, e);
        return;
    }
    FileObjectCount += file.taken;
    FileLoadedCount += file.stored;
    ReportFileProgress(file);
}

void TLoadXML::LoadObjects(FileLoad& file) {
    while (ObjectsAhead::Item* item = file.Next()) {
        TakeObject(file, item->object.List, item->made);
        // The objects waiting to be inserted leave with the reader's batch they came in.
        if (file.objects.AtBatchEnd()) file.stored += InsertBatch(file.data);
    }
}

void TLoadXML::TakeObject(FileLoad& file, QLatin1StringView list, TObjectReading& object) {
    // The kind by the list: after a cancel the rest is counted without being read.
    if (ObjectKindOfList(list) == 0) return;
    if (++file.taken % kProgressEvery == 0) ReportFileProgress(file);
    // After a cancel the rest of the file is only counted.
    if (file.cancelled) return;
    if (Cancelled()) {
        file.objects.StopPreparing();
        Commit(file);
        file.cancelled = true;
        return;
    }
    PrefetchComing(file);
    LoadObject(file, object);
}

void TLoadXML::PrefetchComing(const FileLoad& file) {
    if (const auto* next = file.objects.Ahead(1); next && next->made.number && next->made.values) {
        ExistingBuildings->Prefetch(*next->made.number);
        PrefetchBuildingTexts(*next->made.values);
        PrefetchForReading(next->made.code.constData());
    }
    if (const auto* later = file.objects.Ahead(2); later && later->made.values)
        PrefetchRangeForReading(later->made.values.get(), sizeof(DB_DATA));
}

void TLoadXML::LoadObject(FileLoad& file, TObjectReading& object) {
    if (!object.number) {
        Line(SkippedLine(EchoedValue(object.written), QStringLiteral("неверный кадастровый номер")));
        return;
    }
    // Room for the list's numbers once its size is known, rather than copies of the table as it grows.
    if (file.largeLoad->Note(*object.number, file.objects.ObjectsRead(), file.objects.ReadShare()))
        ExistingBuildings->Reserve(ExistingBuildings->Count() + file.largeLoad->ExpectedObjects());
    for (const QString& line : object.notes)
        Line(line);
    if (object.failure) {
        Line(SkippedLine(object.values->CadastralNo, QStringLiteral("ошибка при добавлении")));
        return;
    }
    if (!ReadAddress(object, file.data, *object.values, *file.settlements)) return;
    for (const QString& line : object.costNotes)
        Line(line);
    if (!StoreObject(file.data, object, file.stored)) {
        EndFileIfTransactionLost(file.data);
        Line(SkippedLine(object.values->CadastralNo, QStringLiteral("ошибка при добавлении")));
    }
}

void TLoadXML::Commit(FileLoad& file) {
    file.stored += InsertBatch(file.data);
    file.largeLoad->Finish();
    file.transaction.commit();
}

void TLoadXML::AbandonFile(FileLoad& file, const std::exception& error) {
    // Unless a cancel committed it, the file's transaction is rolled back with all it wrote.
    if (!file.cancelled) {
        InsertedRecordCount = file.insertedBefore;
        file.existingList.stale = true;
    }
    ReleaseHeldLines();
    Line(RefusalLine(ErrorLine(error)));
    // A failed write ends the loading, not the reading: the file's objects are counted to its
    // end, or to a fault of the document, which ends the count where it stands.
    if (!file.documentFault) {
        try {
            CountRest(file);
        } catch (const std::exception&) {
            // The file stands refused for its write already; its count ends at this fault.
        }
    }
    FileObjectCount += file.taken;
    if (file.cancelled) FileLoadedCount += file.stored;
}

void TLoadXML::CountRest(FileLoad& file) {
    file.objects.StopPreparing();
    while (const ObjectsAhead::Item* item = file.Next())
        if (ObjectKindOfList(item->object.List) != 0 && ++file.taken % kProgressEvery == 0) ReportFileProgress(file);
}

void TLoadXML::ReportFileProgress(const FileLoad& file) {
    ReportProgress(Kilobytes(file.objects.BytesRead()), LoadedLabel(file.stored));
}
