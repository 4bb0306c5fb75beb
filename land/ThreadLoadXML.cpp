#include "land/ThreadLoadXML.h"

#include "common/core/CadastralNo.h"
#include "common/db/SqlError.h"
#include "common/db/Transaction.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/ErrorMessage.h"
#include "common/xml/ListForRating.h"
#include "common/xml/ListForRatingStream.h"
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
std::unique_ptr<TExistingParcels> ExistingParcels;

namespace {

// A document check that stops the file.
class DocumentRefused : public std::runtime_error {
public:
    explicit DocumentRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
};

QString LoadedLabel(int loaded) {
    return QStringLiteral("Всего загружено: %1 участков").arg(loaded);
}

} // namespace

TLoadXML::TLoadXML(Pass pass, QObject* owner) : Worker(pass, owner) {}

void TLoadXML::TakeSnapshot() {
    SetDatabasePath(Tdm::DatabasePath());
    if (dm) RegionCode = dm->RegionCode();
    if (frmTreeKLADR) RegionTree = frmTreeKLADR->Snapshot();
    if (dmk) AltNames = dmk->AltNames();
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
    // Whatever the end, a worker that changed the database makes the run's tabs reload.
    struct NoteWrites {
        sqlite3* handle;
        ~NoteWrites() {
            if (handle && sqlite3_total_changes(handle) > 0) BatchWritten = true;
        }
    } noteWrites{Db().handle()};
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
        stream = std::make_unique<ListForRatingStream>(FileName);
        const IXMLListForRating list = stream->Head();
        if (list.IsNull())
            throw DocumentRefused(
                QStringLiteral("!!! Документ не соответствует XML схеме \"ListForRating\""));
        if (list.ListInfo().IsNull())
            throw DocumentRefused(QStringLiteral("!!! Документ не содержит элемент \"ListInfo\""));
        if (region != list.ListInfo().Region())
            throw DocumentRefused(
                QStringLiteral("Регион в базе данных отличается от региона в загружаемом файле!!!"));
        if (list.Objects().IsNull())
            throw DocumentRefused(QStringLiteral("!!! Документ не содержит элемент \"Objects\""));
        if (list.Objects().Parcels().IsNull())
            throw DocumentRefused(QStringLiteral("!!! Документ не содержит элемент \"Parcels\""));
    } catch (const std::exception& e) {
        Line(QStringLiteral("Загрузка прервана: ") + ErrorLine(e));
        return;
    }

    const int placeholderMO = GetUnspecifiedMO(connection);
    if (placeholderMO == -1) {
        Line(QStringLiteral("Ошибка при добавлении муниципального образования!!!"));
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
        ExistingParcels = std::make_unique<TExistingParcels>(TExistingParcels::Read(connection));
    TPlotSettlements settlements(connection, {region, RegionTree, AltNames}, placeholderMO,
                                 FindUnspecifiedPosel(connection, region));
    TPlotLoader loader(connection, *ExistingParcels, settlements,
                       [this](const QString& line) { Line(line); });

    // The bar follows the file read so far (in kilobytes); the plots of the file are known only
    // at its end.
    const auto kilobytes = [](qint64 bytes) { return int(bytes / 1024); };
    ReportRange(0, std::max(1, kilobytes(stream->FileSize())));

    int total = 0;
    int loaded = 0;
    int sinceCommit = 0;
    int postedSinceCommit = 0;
    bool cancelled = false;
    ListForRatingObject object;
    db::Transaction transaction(connection);
    try {
        while (stream->NextObject(object)) {
            if (object.List != QLatin1StringView("Parcels")) continue;
            // The bar moves with the file also while plots are skipped or, after a cancel, only
            // counted.
            if (++total % kProgressEvery == 0)
                ReportProgress(kilobytes(stream->BytesRead()), LoadedLabel(loaded));
            // After a cancel the rest of the file is only counted.
            if (cancelled || (cancelled = Cancelled())) continue;
            const TXMLNode& plot = object.Item;
            const QString written = plot.AttributeText("CadastralNumber");
            const auto number = ReadListCadastralNo(written);
            if (!number) {
                Line(QStringLiteral("!!! Участок ") + written +
                     QStringLiteral(" пропущен: неверный кадастровый номер"));
                continue;
            }
            try {
                if (loader.LoadPlot(plot, written, *number) == TPlotLoader::Outcome::Posted) {
                    ++loaded;
                    ++postedSinceCommit;
                    ++BatchLoaded;
                }
            } catch (const std::exception& e) {
                // A failure that took the batch with it (a full disk, an I/O error) stops the file.
                if (!connection.inTransaction()) throw;
                Line(QStringLiteral("!!! Участок ") + loader.PlotNumber() + QStringLiteral(" пропущен: ") +
                     ErrorLine(e));
            }
            if (++sinceCommit >= kCommitBatch) {
                transaction.commitAndContinue();
                sinceCommit = 0;
                postedSinceCommit = 0;
            }
        }
        transaction.commit();
    } catch (const std::exception& e) {
        BatchTotal += total;
        Line(QStringLiteral("Загрузка прервана: ") + ErrorLine(e));
        // What was loaded before the failure stays, unless the failure took the batch with it.
        if (transaction.isActive() && connection.inTransaction()) {
            try {
                transaction.commit();
                return;
            } catch (const std::exception&) {
            }
        }
        if (transaction.isActive()) {
            // The plots of the lost batch are not loaded, and the ids listed for them may be given
            // to other rows: the run's next file reads the list anew.
            BatchLoaded -= postedSinceCommit;
            existingList.stale = true;
        }
        return;
    }
    BatchTotal += total;
    ReportProgress(kilobytes(stream->BytesRead()), LoadedLabel(loaded));
    Line(QStringLiteral("Загружено %1 участков из %2").arg(loaded).arg(total));
}
