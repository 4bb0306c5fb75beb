#include "land/ThreadLoadXML.h"

#include "common/core/CadastralNo.h"
#include "common/core/Plural.h"
#include "common/core/Prefetch.h"
#include "common/db/SqlError.h"
#include "common/db/Transaction.h"
#include "common/exchange/LargeLoad.h"
#include "common/ui/ErrorMessage.h"
#include "common/xml/ListForRating.h"
#include "common/xml/ListForRatingReadAhead.h"
#include "land/DataMode.h"
#include "land/FunctionData.h"
#include "land/PlotLoadRules.h"
#include "land/PlotLoader.h"
#include "land/PlotSettlement.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <optional>

std::atomic<int> BatchLoaded{0};
std::atomic<int> BatchTotal{0};
std::atomic<bool> BatchWritten{false};
std::unique_ptr<TExistingNumbers> ExistingParcels;

namespace {

QString LoadedLabel(int loaded) {
    return QStringLiteral("Всего загружено: %1").arg(loaded) + PlotsNoun().of(loaded);
}

// Day count of 2 January 1900: plots exported before it count as not exported.
constexpr double kFirstExportDay = 3;

constexpr QLatin1StringView kParcels("Parcels");

// Batches of plots read ahead of the writer.
constexpr int kReadAheadDepth = 8;

using PlotsAhead = ListForRatingReadAhead<TPlotReading>;

int Kilobytes(qint64 bytes) {
    return int(bytes / 1024);
}

} // namespace

TLoadXML::TLoadXML(Pass pass, QObject* owner) : TLoadListWorker(pass, owner) {}

void TLoadXML::TakeSnapshot() {
    TLoadListWorker::TakeSnapshot(Tdm::DatabasePath(), dm ? dm->RegionCode() : QString());
}

void TLoadXML::OnFailure(const std::exception_ptr& error) {
    Line(QStringLiteral("Загрузка прервана: ") + ErrorLine(error));
}

void TLoadXML::Execute() {
    if (FileKind != kLoadableKind) {
        Line(QStringLiteral(
            "Загрузка прервана: !!! Документ этой версии не загружается в базу земельных участков"));
        return;
    }
    LoadDocument();
}

// One file being loaded: its plots read ahead, its transaction, what its plots share, and its
// counts. The members go in reverse order: the loader goes first, then the run's list is dropped
// when stale and the transaction rolled back (unless committed), and the reading threads stop last.
struct TLoadXML::FileLoad {
    FileLoad(std::unique_ptr<ListForRatingStream> stream, db::Connection& connection)
        : connection(connection), reader(connection),
          plots(
              std::move(stream), kReadAheadDepth,
              [this](ListForRatingObject& object, TPlotReading& plot) {
                  if (object.List == kParcels) plot = reader.Read(object.Item);
              },
              PlotsAhead::Stages::Two),
          transaction(connection, db::Transaction::Bulk) {}

    db::Connection& connection;
    const TPlotReader reader;
    // The plots are parsed in a thread of their own and read in another while they are written
    // (reading a plot's values costs about twice its parsing; with both in one thread the writer
    // waited for them); each plot's document is freed by the thread that parsed it.
    PlotsAhead plots;
    // The file is one transaction: a list that turns out malformed part-way, or a failure that
    // takes the database's work with it, leaves nothing of the file behind (not even the
    // placeholders it made); a cancel commits what was loaded before it.
    db::Transaction transaction;
    TDropListWhenStale existingList{ExistingParcels};
    std::optional<TPlotSettlements> settlements;
    std::optional<TPlotLoader> loader;
    std::optional<TLargeLoad> largeLoad;
    int total = 0; // the plots found
    bool cancelled = false;
};

void TLoadXML::LoadDocument() {
    TakeProjectRegion();
    // The list is read one plot at a time, so that a list of any size costs little memory. Its
    // head is checked before anything is written for it.
    std::unique_ptr<ListForRatingStream> stream = OpenListOrRefuse();
    if (!stream) return;
    FileLoad file(std::move(stream), Db());
    if (!PrepareFile(file)) return;

    // The bar follows the file read so far (in kilobytes); the plots of the file are known only
    // at its end.
    ReportRange(0, std::max(1, Kilobytes(file.plots.FileSize())));
    try {
        LoadPlots(file);
        if (!file.cancelled) Commit(file);
    } catch (const std::exception& e) {
        AbandonFile(file, e);
        return;
    }
    BatchTotal += file.total;
    ReportFileProgress(file);
    Line(PlotsNoun().countedAfter(Participle(QStringLiteral("Загружен")), file.loader->Loaded()) +
         QStringLiteral(" из %1").arg(file.total));
}

std::unique_ptr<ListForRatingStream> TLoadXML::OpenListOrRefuse() {
    try {
        std::unique_ptr<ListForRatingStream> stream = OpenList(RegionCode);
        if (stream->Head().Objects().Parcels().IsNull())
            throw TListRefused(QStringLiteral("!!! Документ не содержит элемент \"Parcels\""));
        return stream;
    } catch (const std::exception& e) {
        Line(QStringLiteral("Загрузка прервана: ") + ErrorLine(e));
        return nullptr;
    }
}

bool TLoadXML::PrepareFile(FileLoad& file) {
    db::Connection& connection = file.connection;
    int placeholderMO = -1;
    try {
        placeholderMO = GetUnspecifiedMO(connection);
    } catch (const std::exception& e) {
        Line(QStringLiteral("Ошибка при добавлении муниципального образования!!! ") + ErrorLine(e));
        return false;
    }
    if (!ExistingParcels)
        ExistingParcels = std::make_unique<TExistingNumbers>(
            TExistingNumbers::Read(connection, QStringLiteral("Parcels"), kFirstExportDay));
    file.settlements.emplace(connection, TPlotSettlements::Classifier{RegionCode, RegionTree, AltNames},
                             placeholderMO, FindUnspecifiedPosel(connection, RegionCode));
    file.loader.emplace(connection, file.reader, *ExistingParcels, *file.settlements,
                        [this](const QString& line) { Line(line); });
    // A list in the order of its numbers keeps the indexes: measured at a million plots, building
    // them anew after the load took longer than appending each plot's entries, and its larger
    // page cache more than twice the memory.
    file.largeLoad.emplace(connection, QStringLiteral("Parcels"), TLargeLoad::Indexes::KeptWhenOrdered);
    return true;
}

void TLoadXML::LoadPlots(FileLoad& file) {
    // Each plot is used where it waits and freed by the reading thread.
    while (const auto next = file.plots.Next())
        if (next->object.List == kParcels) TakePlot(file, next->made);
}

void TLoadXML::TakePlot(FileLoad& file, TPlotReading& plot) {
    // The bar moves with the file also while plots are skipped or, after a cancel, only counted.
    if (++file.total % kProgressEvery == 0) ReportFileProgress(file);
    // After a cancel the rest of the file is only counted.
    if (file.cancelled) return;
    if (Cancelled()) {
        file.plots.StopPreparing();
        Commit(file);
        file.cancelled = true;
        return;
    }
    if (!plot.number) {
        Line(TPlotLoader::SkippedLine(plot, QStringLiteral("неверный кадастровый номер")));
        return;
    }
    // Room for the list's numbers once its size is known, rather than copies of the table as it grows.
    if (file.largeLoad->Note(*plot.number, file.plots.ObjectsRead(), file.plots.ReadShare()))
        ExistingParcels->Reserve(ExistingParcels->Count() + file.largeLoad->ExpectedObjects());
    PrefetchComing(file);
    LoadPlot(file, plot);
}

void TLoadXML::PrefetchComing(const FileLoad& file) {
    if (const auto* ahead = file.plots.Ahead(1); ahead && ahead->made.number) {
        ExistingParcels->Prefetch(*ahead->made.number);
        TPlotLoader::PrefetchTexts(ahead->made);
    }
    if (const auto* ahead = file.plots.Ahead(2)) PrefetchRangeForReading(&ahead->made, sizeof(ahead->made));
}

void TLoadXML::LoadPlot(FileLoad& file, TPlotReading& plot) {
    try {
        file.loader->LoadPlot(plot);
    } catch (const std::exception& e) {
        // A failure that took the transaction with it (a full disk, an I/O error) stops the file.
        if (!file.connection.inTransaction()) throw;
        file.loader->ReportFailure(plot, e);
    }
}

void TLoadXML::Commit(FileLoad& file) {
    file.largeLoad->Finish();
    const bool wrote = sqlite3_total_changes(file.connection.handle()) > 0;
    file.transaction.commit();
    BatchLoaded += file.loader->Loaded();
    if (wrote) BatchWritten = true; // the run's tabs reload
}

void TLoadXML::AbandonFile(FileLoad& file, const std::exception& error) {
    BatchTotal += file.total;
    Line(QStringLiteral("Загрузка прервана: ") + ErrorLine(error));
    // Unless a cancel committed it, the file's transaction is rolled back: the ids listed for its
    // plots may be given to other rows.
    if (!file.cancelled) file.existingList.stale = true;
}

void TLoadXML::ReportFileProgress(const FileLoad& file) {
    ReportProgress(Kilobytes(file.plots.BytesRead()), LoadedLabel(file.loader->Loaded()));
}
