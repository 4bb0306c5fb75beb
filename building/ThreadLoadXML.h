#pragma once

#include "common/core/ThreadStarter.h"
#include "common/exchange/ThreadLoadList.h"

#include <QString>

#include <atomic>
#include <exception>
#include <memory>

struct CadastralNumber;
struct DB_DATA;
struct TBuildingValues;
struct TObjectReading;
struct TInsertBatch;
class TExistingNumbers;
class TSettlementFinder;

// The worker that loads the objects of one valuation list ("ListForRating") into the objects of
// the open building database: its buildings, constructions, uncompleted constructions, flats and
// parking places, in this order of their lists. The import dialog creates one per file, gives it
// the file and what it reads of the GUI thread's objects (TakeSnapshot), starts it and waits in
// the progress dialog. An object is matched by its normalised cadastral number among the objects
// without an export date: a match is updated with the values the list gives (group, sub-group,
// payer, rates and every value the list lacks stay), any other object is inserted.
//
// The objects of a file are written in one transaction: a document refused by its checks, or
// one that fails part-way (a malformed list, a full disk), leaves nothing of itself, while a
// cancel commits what was loaded before it.
class TLoadXML : public TLoadListWorker {
    Q_OBJECT
public:
    explicit TLoadXML(Pass pass, QObject* owner = nullptr);

    // GUI thread: the database path, the region, the region's codes and the code pairs from the
    // data module and the classifier module of the run (the dialog sets RegionTree from the region
    // tree window). A region left empty is read from the project database itself.
    void TakeSnapshot();

    // Objects read between two progress reports.
    static constexpr int kProgressEvery = 64;

    // Starts the threads that read a file's objects; tests replace it to see one fail to start.
    static inline ThreadStarter ReadingThreadStarter;
    // The processors the reading threads are counted by; 0 (as the programs run): those the
    // process may use. Tests set a count of their own, to see several threads on any machine.
    static inline int ReadingProcessors = 0;

protected:
    void Execute() override;
    // A failure ends the file with a protocol line rather than a message box.
    void OnFailure(const std::exception_ptr& error) override;

private:
    struct FileLoad;

    void LoadDocument();
    // The list with its head checked, or null after the protocol line that says why it is refused.
    std::unique_ptr<ListForRatingStream> OpenListOrRefuse();
    // What the objects of the file share: the placeholder municipality and settlement, the
    // settlement finder, the run's list of objects, the set-up of a large load. False after the
    // protocol line when the placeholder municipality cannot be had.
    bool PrepareFile(FileLoad& file);
    // Loads the objects of the file to its end; after a cancel the rest is only counted.
    void LoadObjects(FileLoad& file);
    // One object of the list named `list`, where the reading threads handed it over.
    void TakeObject(FileLoad& file, QLatin1StringView list, TObjectReading& object);
    void LoadObject(FileLoad& file, TObjectReading& object);
    // What the next objects need, read and made in the reading threads, starts loading into this
    // thread's cache while the object before is written: their place in the run's list of
    // objects, their texts and settlement codes, and their records.
    static void PrefetchComing(const FileLoad& file);
    void Commit(FileLoad& file);
    // After a failure: the file's writes are dropped (unless a cancel committed them) and its
    // objects counted on to its end or to a fault of the document.
    void AbandonFile(FileLoad& file, const std::exception& error);
    void CountRest(FileLoad& file);
    void ReportFileProgress(const FileLoad& file);
    // The object's settlement into values.KLADR (data: the import's part of the record): false
    // when it cannot have one (the object is refused).
    bool ReadAddress(const TObjectReading& object, DB_DATA& data, TBuildingValues& values,
                     TSettlementFinder& settlements);
    bool UsePlaceholder(const TObjectReading& object, DB_DATA& data, TBuildingValues& values, bool lineAboutCode);
    // Updates the row an earlier import wrote for the object, or puts the object in the batch of
    // new ones (inserting the batch once it is full); false when the database refused an update.
    // stored grows by the objects written.
    bool StoreObject(DB_DATA& data, TObjectReading& object, int& stored);
    // Inserts the objects of the batch; gives those written. An object the database refused gets
    // its protocol line after its own lines; a failure that took the transaction with it throws.
    int InsertBatch(DB_DATA& data);
    // The lines held for the batch, reported as they are (the batch is dropped with its file).
    void ReleaseHeldLines();
    void Line(const QString& text);

    TInsertBatch* m_batch = nullptr; // the running file's batch of new objects
};

// The counts of the file being loaded: zeroed by the dialog before each file. FileObjectCount:
// the objects of the five lists read from the document (up to a fault that ends it);
// FileLoadedCount: the objects inserted or updated (and committed).
extern std::atomic<int> FileObjectCount;
extern std::atomic<int> FileLoadedCount;
// The objects the run may update, by number; made by the run's first worker, freed by the dialog
// at the run's end.
extern std::unique_ptr<TExistingNumbers> ExistingBuildings;
