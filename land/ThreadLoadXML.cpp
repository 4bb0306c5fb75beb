#include "land/ThreadLoadXML.h"

#include "common/core/CadastralNo.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/xml/ListForRating.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/PlotLoadRules.h"
#include "land/PlotLoader.h"
#include "land/PlotSettlement.h"

#include <sqlite3.h>

#include <exception>

std::atomic<int> BatchLoaded{0};
std::atomic<int> BatchTotal{0};
std::atomic<bool> BatchWritten{false};
std::unique_ptr<TExistingParcels> ExistingParcels;

namespace {

QString ErrorMessage(const std::exception& error) {
    if (const auto* sql = dynamic_cast<const db::SqlError*>(&error)) return sql->message();
    if (const auto* xml = dynamic_cast<const EXMLDocError*>(&error)) return xml->Message();
    return QString::fromUtf8(error.what());
}

// A document check that stops the file.
class DocumentRefused : public std::runtime_error {
public:
    explicit DocumentRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
};

QString LoadedLabel(int loaded) {
    return QStringLiteral("Всего загружено: %1 участков").arg(loaded);
}

} // namespace

TLoadXML::TLoadXML(QObject* owner) : Worker(owner) {}

TLoadXML::~TLoadXML() {
    TerminateAndWait();
}

void TLoadXML::TakeSnapshot() {
    SetDatabasePath(Tdm::DatabasePath());
    if (dm) RegionCode = dm->RegionCode();
    if (frmTreeKLADR) RegionTree = frmTreeKLADR->Snapshot();
    if (dmk) AltNames = dmk->AltNames();
}

void TLoadXML::OnFailure(const QString& message) {
    Line(QStringLiteral("Загрузка прервана: ") + message);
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

    // The document is read and checked before anything is written for it.
    IXMLListForRating list;
    TXMLListForRating_Objects_Parcels parcels;
    try {
        list = LoadListForRating(FileName);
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
        parcels = list.Objects().Parcels();
        if (parcels.IsNull())
            throw DocumentRefused(QStringLiteral("!!! Документ не содержит элемент \"Parcels\""));
    } catch (const std::exception& e) {
        Line(QStringLiteral("Загрузка прервана: ") + ErrorMessage(e));
        return;
    }

    int placeholderMO = FindUnspecifiedMO(connection);
    if (placeholderMO == -1) placeholderMO = GetUnspecifiedMO(connection);
    if (placeholderMO == -1) {
        Line(QStringLiteral("Ошибка при добавлении муниципального образования!!!"));
        return;
    }
    if (!ExistingParcels)
        ExistingParcels = std::make_unique<TExistingParcels>(TExistingParcels::Read(connection));
    TPlotSettlements settlements(connection, {region, RegionTree, AltNames}, placeholderMO,
                                 FindUnspecifiedPosel(connection, region));
    TPlotLoader loader(connection, *ExistingParcels, settlements,
                       [this](const QString& line) { Line(line); });

    const TXMLNodeList plots = parcels.ChildNodes();
    const int total = plots.Count();
    BatchTotal += total;
    if (total > 0) ReportRange(0, total);

    int loaded = 0;
    int sinceCommit = 0;
    db::Transaction transaction(connection);
    try {
        for (int i = 0; i < total; ++i) {
            if (Cancelled()) break;
            const TXMLNode plot = plots[i];
            const QString written = plot.AttributeText("CadastralNumber");
            const auto number = ReadListCadastralNo(written);
            if (!number) {
                Line(QStringLiteral("!!! Участок ") + written +
                     QStringLiteral(" пропущен: неверный кадастровый номер"));
                continue;
            }
            try {
                if (loader.LoadPlot(plot, written, FormatCadastralNo(*number)) ==
                    TPlotLoader::Outcome::Posted) {
                    ++loaded;
                    ++BatchLoaded;
                    ReportProgress(loaded, LoadedLabel(loaded));
                }
            } catch (const std::exception& e) {
                Line(QStringLiteral("!!! Участок ") + loader.PlotNumber() + QStringLiteral(" пропущен: ") +
                     ErrorMessage(e));
            }
            if (++sinceCommit >= kCommitBatch) {
                transaction.commitAndContinue();
                sinceCommit = 0;
            }
        }
    } catch (const std::exception& e) {
        // What was loaded before the failure stays.
        transaction.commit();
        Line(QStringLiteral("Загрузка прервана: ") + ErrorMessage(e));
        return;
    }
    transaction.commit();
    ReportProgress(loaded, LoadedLabel(loaded));
    Line(QStringLiteral("Загружено %1 участков из %2").arg(loaded).arg(total));
}
