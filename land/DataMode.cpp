/*
 * Sets up the land program's data module: it creates the datasets on one connection, binds them to
 * members, and attaches the handlers that turn stored values into shown text and calculated
 * fields. The constructor must fill the members before SetUpFieldEvents, which uses them straight
 * away. UpgradeDatabase adds the columns an older database lacks. The address handlers read
 * m_regionTree and the share handlers read the rate totals when a row is calculated, and they
 * leave their fields unset while the tree is absent or the total is not above zero.
 */
#include "land/DataMode.h"

#include "common/core/DateFormat.h"
#include "common/core/FloatFormat.h"
#include "common/core/Kladr.h"
#include "common/db/BulkSavepoint.h"
#include "common/db/DatabaseFile.h"
#include "common/db/Municipalities.h"
#include "common/db/Schema.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/dialogs/ProjectDecimals.h"
#include "common/kladr/KladrTree.h"
#include "common/ui/ProgramSettings.h"
#include "common/ui/ProjectFieldTexts.h"
#include "land/DataModeFields.h"
#include "land/PlotTaxSums.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <sqlite3.h>

#include <algorithm>

bool NoEdZem = false;
bool NoObosUch = true;
bool NoCost = true;

// A module made while another is registered here leaves it alone; the registered one clears the
// pointer when it is destroyed.
Tdm* dm = nullptr;

namespace {

// The columns an older database may lack, added at opening in this order, with the value
// written into the existing rows.
struct UpgradeColumn {
    const char* table;
    const char* name;
    const char* type;
    // Read as UTF-8 and stored by an UPDATE. It is not handed over with the column's definition,
    // so it reaches just the rows that exist at the upgrade.
    const char* defaultValue;
};
constexpr UpgradeColumn kAccountColumns[] = {
    {"ProjectData", "sAdmin", "TEXT(255)", "chief"},
    {"ProjectData", "sAdmPass", "TEXT(255)", ""},
    {"ProjectData", "sUser", "TEXT(255)", ""},
    {"ProjectData", "sUserPass", "TEXT(255)", ""},
};
constexpr UpgradeColumn kParcelsColumns[] = {
    {"Parcels", "Address", "TEXT(255)", ""},
};

// Which fields get which of the project's four display formats.
using Decimals = ValueDecimals;

// Gives 51 names: Min1, Av1, Max1, Min2 and so on up to Max17.
QStringList dictionaryIndicatorFields() {
    QStringList names;
    for (int n = 1; n <= 17; ++n)
        for (const char* kind : {"Min", "Av", "Max"})
            names << QString::fromLatin1(kind) + QString::number(n);
    return names;
}

// Built once, on the first call, and shared afterwards. Each row gives a format, the component
// name of a dataset and the fields that take the format; SetDisplayFormats passes on nothing
// beyond these rows.
const std::vector<DisplayFormatTarget>& formatTargets() {
    static const QStringList costRange{"MinSCCost",    "MaxSCCost",    "AVSCCost",
                                       "MinNewSCCost", "MaxNewSCCost", "AVNewSCCost"};
    static const QStringList levies{"Sbor", "NewSbor", "ChangeRub"};
    static const std::vector<DisplayFormatTarget> targets{
        {Decimals::Cost, "adsParcels", {"PCost", "PNewCost"}},
        {Decimals::SCCost, "adsParcels", {"PSCCost", "PNewSCCost"}},
        {Decimals::SCCost, "adsMOs", costRange},
        {Decimals::SCCost, "adsPosels", costRange},
        {Decimals::SCCost, "adsRates", costRange},
        {Decimals::SCCost, "adsDictionary", dictionaryIndicatorFields()},
        {Decimals::Rate, "adsParcels", {"PRate", "PNewRate"}},
        {Decimals::Rate, "adsRates", {"Rate", "NewRate"}},
        {Decimals::Rate, "adsMaxRates", {"Rate", "NewRate"}},
        {Decimals::Sbor, "adsParcels", {"PSbor", "PNewSbor", "ChangeRub"}},
        {Decimals::Sbor, "adsMOs", levies},
        {Decimals::Sbor, "adsPosels", levies},
        {Decimals::Sbor, "adsRates", levies},
    };
    return targets;
}

// The address text of a settlement code: "<Не указано>" for none and for the region's
// placeholder settlement.
QString settlementAddress(const KladrTree& tree, const QString& code, int size) {
    // Trimmed first, so a code of blanks alone counts as none.
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || IsPlaceholderSettlementCode(trimmed))
        return db::UnspecifiedMOName; // the same text as the placeholder municipality
    return tree.AddressByKLADR(trimmed).left(size);
}

void setCalculated(db::TDataSet& ds, const char* field, const QVariant& value) {
    ds.fieldByName(QString::fromLatin1(field))->setValue(value);
}

} // namespace

// The texts are matched to TDatabaseProfile by position and all have the same type, so swapping
// two would still compile.
TDatabaseProfile LandDatabaseProfile() {
    // The settings keep the registry key the program has always used on Windows.
    return {QStringLiteral("SOFTWARE\\Pratina 2.1"), QStringLiteral("Pratina"), QStringLiteral("mds"),
            QStringLiteral("Базы кадастровой оценки (*.mds)|*.mds"),
            QStringLiteral("Parcels"), QStringLiteral("Buildings"),
            QStringLiteral("проект программы Stavora (объекты капитального строительства)")};
}

// --- Tdm -----------------------------------------------------------------------------------

Tdm::Tdm(QObject* owner) : TDatabaseModule(LandDatabaseProfile(), owner) {
    if (!dm) dm = this;
    // The tax tabs' queries run on this module's connection and, for an export, on a worker's.
    RegisterPlotTaxSums();
    for (const LandDataSetDef& def : LandDataSetDefs()) {
        db::TDataSet* ds = m_catalog.create(def, this, &ADOKadastrConnection);
        // Set the members by name: the table and the members list the same datasets.
        db::TDataSet** member = nullptr;
        // Finds the member whose name equals the dataset's component name. A dataset without an
        // entry here is still created in the catalog but reaches no member, so a new member needs
        // a row both here and in LandDataSetDefs.
        for (auto [name, slot] : std::initializer_list<std::pair<const char*, db::TDataSet**>>{
                 {"adtProjectData", &adtProjectData},
                 {"adsParcels", &adsParcels},
                 {"adsRates", &adsRates},
                 {"adsMOs", &adsMOs},
                 {"adsPosels", &adsPosels},
                 {"adsMaxRates", &adsMaxRates},
                 {"adsDictionary", &adsDictionary},
                 {"adsRegPochvy", &adsRegPochvy},
                 {"adtPochvy", &adtPochvy},
                 {"adtLitology", &adtLitology},
                 {"adtPriznakiPrigodn", &adtPriznakiPrigodn},
                 {"adtPriznakiDop", &adtPriznakiDop},
                 {"adsZors", &adsZors},
                 {"adsZorPochvy", &adsZorPochvy},
             })
            if (def.component == QLatin1String(name)) member = slot;
        if (member) *member = ds;
    }
    SetUpFieldEvents();
    SetUpRowRules();
}

Tdm::~Tdm() {
    // Closed first, while this module's own members still exist.
    CloseDatabase();
    if (dm == this) dm = nullptr;
}

db::TField* Tdm::FieldByComponentName(const QString& componentName) const {
    return m_catalog.fieldByComponentName(componentName);
}

QString Tdm::StoredCommandText(const db::TDataSet* dataSet) const {
    return m_catalog.storedCommandText(dataSet);
}

QString Tdm::SettlementAddress(const QString& code) const {
    return m_regionTree ? settlementAddress(*m_regionTree, code, 52) : QString();
}

// The first two digits of a KLADR code are the region: "5000000000000" gives "50". The result is
// empty when the project table is closed or has no row.
QString Tdm::RegionCode() const {
    if (!adtProjectData->active() || adtProjectData->recordCount() == 0) return {};
    return adtProjectData->fieldByName(QStringLiteral("KLADR"))->asString().left(2);
}

// Can run again on the same database: columns already present are skipped, so after a failure
// halfway the next run goes on with those still lacking. Failure is reported by exception; the
// return value is always true.
bool Tdm::UpgradeDatabase() {
    auto addMissing = [this](const UpgradeColumn& c) {
        const QString table = QString::fromLatin1(c.table);
        const QString name = QString::fromLatin1(c.name);
        if (db::columnExists(ADOKadastrConnection, table, name)) return;
        // Reached only when a column is lacking, so a read-only database that has them all passes.
        if (ReadOnlyDatabase)
            throw db::SqlError(
                SQLITE_READONLY,
                QStringLiteral("База данных прежней версии: в таблицу \"%1\" нужно добавить поле \"%2\".")
                    .arg(table, name));
        try {
            AddColumn(table, name, QString::fromUtf8(c.defaultValue), QString::fromLatin1(c.type));
        } catch (const db::SqlError& e) {
            // The opening shows it and refuses the database.
            throw db::SqlError(e.code(), QStringLiteral("Ошибка при создании нового поля \"") + name +
                                             QStringLiteral("\" в таблице \"") + table +
                                             QStringLiteral("\".\n") + e.message());
        }
    };
    for (const UpgradeColumn& c : kAccountColumns)
        addMissing(c);
    for (const UpgradeColumn& c : kParcelsColumns)
        addMissing(c);
    return true;
}

void Tdm::AddColumn(const QString& table, const QString& name, const QVariant& defaultValue,
                    const QString& type) {
    // Every row of the table is written: a bulk transaction, unless the caller holds one.
    db::BulkSavepoint savepoint(ADOKadastrConnection);
    db::addColumn(ADOKadastrConnection, table, name, type);
    // Identifiers cannot be bound as parameters, so they are quoted into the text, while the value
    // is bound. There is no WHERE because the column is new and every existing row needs its first
    // value.
    ADOKadastrConnection.execute(QStringLiteral("UPDATE ") + db::quoteIdentifier(table) +
                                     QStringLiteral(" SET ") + db::quoteIdentifier(name) +
                                     QStringLiteral(" = ?"),
                                 {defaultValue});
    savepoint.release();
}

void Tdm::AddProjectDataColumn(const QString& name, const QVariant& defaultValue, const QString& type) {
    AddColumn(QStringLiteral("ProjectData"), name, defaultValue, type);
}

void Tdm::AddParcelsColumn(const QString& name, const QVariant& defaultValue, const QString& type) {
    AddColumn(QStringLiteral("Parcels"), name, defaultValue, type);
}

void Tdm::SetDisplayFormats() {
    ApplyValueFormats(*this, formatTargets());
}

// --- field events --------------------------------------------------------------------------

void Tdm::SetUpFieldEvents() {
    for (db::TDataSet* ds : {adsParcels, adsMOs, adsPosels, adsRegPochvy, adsZors, adsZorPochvy})
        SetRunningNumberText(ds->fieldByName(QStringLiteral("No")));
    HidePlaceholderSettlementCode(adsPosels->fieldByName(QStringLiteral("KLADR")));
    HidePlaceholderSettlementCode(adsParcels->fieldByName(QStringLiteral("KLADR")));

    // Categories 1 and 2 both show as 1; the others one lower.
    adsParcels->fieldByName(QStringLiteral("CategoryID"))
        ->setOnGetText([](db::TField& sender, QString& text, bool) {
            if (sender.isNull()) return;
            const int category = sender.asInteger();
            // Stored 3 shows as 2 and 5 as 4. Just the shown text changes; the field keeps its
            // stored number.
            text = QString::number(category > 1 ? category - 1 : category);
        });

    SetDateSaveXMLTexts(adsParcels->fieldByName(QStringLiteral("DateSaveXML")), ADOKadastrConnection,
                        QStringLiteral("Parcels"));

    // Without a region tree the field stays unset, rather than showing the unspecified text for
    // every plot.
    adsParcels->OnCalcFields = [this](db::TDataSet& ds) {
        if (!m_regionTree) return;
        setCalculated(ds, "AddrPosel", SettlementAddress(ds.fieldByName(QStringLiteral("KLADR"))->asString()));
    };
    adsPosels->OnCalcFields = [this](db::TDataSet& ds) {
        if (!m_regionTree) return;
        // Calls the free function directly because the method of the same name always cuts at 52
        // characters, and this field is cut at 60.
        setCalculated(
            ds, "KLADRAddress",
            settlementAddress(*m_regionTree, ds.fieldByName(QStringLiteral("KLADR"))->asString(), 60));
    };
    // Makes a handler for a given length. Unlike the two above, it leaves KLADRAddress unset for
    // an empty code and looks the code up as stored, without trimming or the placeholder check.
    // size is captured by copy because the inner lambda outlives this call.
    auto landUserAddress = [this](int size) {
        return [this, size](db::TDataSet& ds) {
            if (!m_regionTree) return;
            const QString code = ds.fieldByName(QStringLiteral("KLADR"))->asString();
            if (!code.isEmpty())
                setCalculated(ds, "KLADRAddress", m_regionTree->AddressByKLADR(code).left(size));
        };
    };
    adsZors->OnCalcFields = landUserAddress(100);
    adsZorPochvy->OnCalcFields = landUserAddress(150);
    adsRates->OnCalcFields = [this](db::TDataSet& ds) {
        // Share of the total in percent: 250 out of 1000 gives 25. The check prevents a division
        // by zero. The total is read when a row is calculated, so it must be set before the rows
        // are.
        if (RatesTotalSbor > 0)
            setCalculated(ds, "Dolya",
                          ds.fieldByName(QStringLiteral("Sbor"))->asFloat() / RatesTotalSbor * 100);
        // The new levy has its own total, so either share can be filled without the other.
        if (RatesTotalNewSbor > 0)
            setCalculated(ds, "NewDolya",
                          ds.fieldByName(QStringLiteral("NewSbor"))->asFloat() / RatesTotalNewSbor * 100);
    };
}
