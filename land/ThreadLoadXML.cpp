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
#include "land/Function.h"
#include "land/PlotLoadRules.h"
#include "land/PlotLoader.h"
#include "land/PlotSettlement.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>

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

void TLoadXML::LoadDocument() {
    db::Connection& connection = Db();
    QString region = RegionCode;
    if (region.isEmpty())
        region = connection.scalar(QStringLiteral("SELECT substr(KLADR, 1, 2) FROM ProjectData")).toString();

    // The list is read one plot at a time, so that a list of any size costs little memory. Its
    // head is checked before anything is written for it.
    std::unique_ptr<ListForRatingStream> stream;
    try {
        stream = OpenList(region);
        if (stream->Head().Objects().Parcels().IsNull())
            throw TListRefused(QStringLiteral("!!! Документ не содержит элемент \"Parcels\""));
    } catch (const std::exception& e) {
        Line(QStringLiteral("Загрузка прервана: ") + ErrorLine(e));
        return;
    }
    // The plots are parsed in a thread of their own and read in another while they are written
    // (reading a plot's values costs about twice its parsing; with both in one thread the writer
    // waited for them); each plot's document is freed by the thread that parsed it.
    const TPlotReader reader(connection);
    using ReadAhead = ListForRatingReadAhead<TPlotReading>;
    ReadAhead plots(
        std::move(stream), 8,
        [&reader](ListForRatingObject& object, TPlotReading& plot) {
            if (object.List == QLatin1StringView("Parcels")) plot = reader.Read(object.Item);
        },
        ReadAhead::Stages::Two);

    // The file is one transaction: a list that turns out malformed part-way, or a failure that
    // takes the database's work with it, leaves nothing of the file behind (not even the
    // placeholders it made); a cancel commits what was loaded before it.
    db::Transaction transaction(connection);
    int placeholderMO = -1;
    try {
        placeholderMO = GetUnspecifiedMO(connection);
    } catch (const std::exception& e) {
        Line(QStringLiteral("Ошибка при добавлении муниципального образования!!! ") + ErrorLine(e));
        return;
    }
    // Declared before the loader, so that it drops the run's list after the loader is gone.
    struct DropListWhenStale {
        bool stale = false;
        ~DropListWhenStale() {
            if (stale) ExistingParcels.reset();
        }
    } existingList;
    if (!ExistingParcels)
        ExistingParcels = std::make_unique<TExistingNumbers>(
            TExistingNumbers::Read(connection, QStringLiteral("Parcels"), kFirstExportDay));
    TPlotSettlements settlements(connection, {region, RegionTree, AltNames}, placeholderMO,
                                 FindUnspecifiedPosel(connection, region));
    TPlotLoader loader(connection, reader, *ExistingParcels, settlements,
                       [this](const QString& line) { Line(line); });
    // A list in the order of its numbers keeps the indexes: measured at a million plots, building
    // them anew after the load took longer than appending each plot's entries, and its larger
    // page cache more than twice the memory.
    TLargeLoad largeLoad(connection, QStringLiteral("Parcels"), TLargeLoad::Indexes::KeptWhenOrdered);

    // The bar follows the file read so far (in kilobytes); the plots of the file are known only
    // at its end.
    const auto kilobytes = [](qint64 bytes) { return int(bytes / 1024); };
    ReportRange(0, std::max(1, kilobytes(plots.FileSize())));

    int total = 0;
    bool cancelled = false;
    const auto commit = [&] {
        largeLoad.Finish();
        const bool wrote = sqlite3_total_changes(connection.handle()) > 0;
        transaction.commit();
        BatchLoaded += loader.Loaded();
        if (wrote) BatchWritten = true; // the run's tabs reload
    };
    try {
        // Each plot is used where it waits and freed by the reading thread.
        while (const auto next = plots.Next()) {
            const ListForRatingObject& object = next->object;
            TPlotReading& plot = next->made;
            if (object.List != QLatin1StringView("Parcels")) continue;
            // The bar moves with the file also while plots are skipped or, after a cancel, only
            // counted.
            if (++total % kProgressEvery == 0)
                ReportProgress(kilobytes(plots.BytesRead()), LoadedLabel(loader.Loaded()));
            // After a cancel the rest of the file is only counted.
            if (cancelled) continue;
            if (Cancelled()) {
                plots.StopPreparing();
                commit();
                cancelled = true;
                continue;
            }
            if (!plot.number) {
                Line(TPlotLoader::SkippedLine(plot, QStringLiteral("неверный кадастровый номер")));
                continue;
            }
            // Room for the list's numbers once its size is known, rather than copies of the table as it grows.
            if (largeLoad.Note(*plot.number, plots.ObjectsRead(), plots.ReadShare()))
                ExistingParcels->Reserve(ExistingParcels->Count() + largeLoad.ExpectedObjects());
            // What the next plots need is loaded while this one is written: the plot after next
            // itself, the next one's place in the list of numbers and its texts.
            if (const auto* ahead = plots.Ahead(1); ahead && ahead->made.number) {
                ExistingParcels->Prefetch(*ahead->made.number);
                TPlotLoader::PrefetchTexts(ahead->made);
            }
            if (const auto* ahead = plots.Ahead(2)) PrefetchRangeForReading(&ahead->made, sizeof(ahead->made));
            try {
                loader.LoadPlot(plot);
            } catch (const std::exception& e) {
                // A failure that took the transaction with it (a full disk, an I/O error) stops the
                // file.
                if (!connection.inTransaction()) throw;
                loader.ReportFailure(plot, e);
            }
        }
        if (!cancelled) commit();
    } catch (const std::exception& e) {
        BatchTotal += total;
        Line(QStringLiteral("Загрузка прервана: ") + ErrorLine(e));
        // Unless a cancel committed it, the file's transaction is rolled back: the ids listed for
        // its plots may be given to other rows, so the run's next file reads the list anew.
        if (!cancelled) existingList.stale = true;
        return;
    }
    BatchTotal += total;
    ReportProgress(kilobytes(plots.BytesRead()), LoadedLabel(loader.Loaded()));
    Line(QStringLiteral("Загружено %1 участков из %2").arg(loader.Loaded()).arg(total));
}
