#pragma once

#include "common/db/ColumnRule.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/DataSetDef.h"
#include "common/db/InstanceLock.h"
#include "common/dialogs/DatabaseModule.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class KladrTree;
class QSettings;

// Flags of the run that leave plots out of the tax potential: plots whose name begins
// "Единое" (NoEdZem), "Обособленный" (NoObosUch), plots without a current cost (NoCost).
extern bool NoEdZem;
extern bool NoObosUch;
extern bool NoCost;

// The land program's databases: settings, extension and the file dialogs' filter.
TDatabaseProfile LandDatabaseProfile();

// What the columns of a plot and of a soil variety store for a value entered into them, by their
// grid or by a replacement (DataModeRules.cpp).
std::span<const db::ColumnRule> ParcelsColumnRules();
std::span<const db::ColumnRule> ZorPochvyColumnRules();

// --- the data module -----------------------------------------------------------------------

// The land program's data module: its one connection to the open project database and every
// dataset the tab forms show. Created first at start-up; reads the settings and opens nothing.
class Tdm : public TDatabaseModule {
    Q_OBJECT
public:
    explicit Tdm(QObject* owner = nullptr);
    ~Tdm() override;

    // The upgrade's column additions: ALTER TABLE ... ADD COLUMN, then the default written to
    // every existing row, both or neither. A failure throws the database's error.
    void AddProjectDataColumn(const QString& name, const QVariant& defaultValue, const QString& type);
    void AddParcelsColumn(const QString& name, const QVariant& defaultValue, const QString& type);

    // The project's region: the first two characters of ProjectData.KLADR ("" when not connected).
    QString RegionCode() const;

    // Applies the project's decimals (LenSCCost, LenCost, LenRate, LenSbor of ProjectData) to the
    // display formats of the cost, rate and levy fields. Only while connected.
    void SetDisplayFormats() override;

    // The region tree the calculated address fields read: the immutable snapshot of the region
    // tree window's last build (TfrmTreeKLADR::TreeBuilt), never the window itself.
    void SetRegionTree(const std::shared_ptr<const KladrTree>& tree) { m_regionTree = tree; }

    // The address text of a settlement code as the plots grid shows it (the AddrPosel column):
    // "<Не указано>" for none and for the placeholder settlement.
    QString SettlementAddress(const QString& code) const;

    // Totals of the current and planned tax potential of the rates tab; the shares Dolya and
    // NewDolya of adsRates are computed from them.
    double RatesTotalSbor = 0;
    double RatesTotalNewSbor = 0;

    // The datasets whose current row is a placeholder just inserted: cancelling its first edit
    // deletes it again. Kept per dataset, so that a placeholder one tab left unfinished never
    // makes a cancel on another table delete a row.
    class TPlaceholderRows {
    public:
        bool isSet(const db::TDataSet* dataSet) const { return m_dataSets.contains(dataSet); }
        void set(const db::TDataSet* dataSet) { m_dataSets.insert(dataSet); }
        void clear(const db::TDataSet* dataSet) { m_dataSets.remove(dataSet); }

    private:
        QSet<const db::TDataSet*> m_dataSets;
    };
    TPlaceholderRows PostAborted;

    // Datasets, in the order the opening visits them. Tag 1: the tab form sets its query and
    // opens it; any other tag: OpenDatabase opens it with its stored query.
    db::TDataSet* adtProjectData = nullptr;
    db::TDataSet* adsParcels = nullptr;
    db::TDataSet* adsRates = nullptr;
    db::TDataSet* adsMOs = nullptr;
    db::TDataSet* adsPosels = nullptr;
    db::TDataSet* adsMaxRates = nullptr;
    db::TDataSet* adsDictionary = nullptr;
    db::TDataSet* adsRegPochvy = nullptr;
    db::TDataSet* adtPochvy = nullptr;
    db::TDataSet* adtLitology = nullptr;
    db::TDataSet* adtPriznakiPrigodn = nullptr;
    db::TDataSet* adtPriznakiDop = nullptr;
    db::TDataSet* adsZors = nullptr;
    db::TDataSet* adsZorPochvy = nullptr;

    // A field by its component name ("adsParcelsCadastralNo", "adsParcelsPoselsKLADR"),
    // nullptr when unknown.
    db::TField* FieldByComponentName(const QString& componentName) const;

    // The stored (design) query of a dataset; a tab may go back to it.
    QString StoredCommandText(const db::TDataSet* dataSet) const;

protected:
    bool UpgradeDatabase() override;

private:
    void AddColumn(const QString& table, const QString& name, const QVariant& defaultValue,
                   const QString& type);
    void SetUpFieldEvents();
    // The before-post, before-cancel and before-delete rules of the datasets (DataModeRules.cpp).
    void SetUpRowRules();
    void adsParcelsBeforePost(db::TDataSet& ds);
    void adsPoselsBeforePost(db::TDataSet& ds);
    void adsMOsBeforePost(db::TDataSet& ds);
    void adsRatesBeforePost(db::TDataSet& ds);
    void adsRegPochvyBeforePost(db::TDataSet& ds);
    void adsZorPochvyBeforePost(db::TDataSet& ds);
    // An insert is a placeholder row: it goes through unchecked and is remembered, so that
    // cancelling its first edit removes it. True for an insert.
    bool PassInsert(db::TDataSet& ds);
    // A restricted user writes nothing through the tables that depend on the login.
    void RefuseRestricted();
    // A row whose joined columns changed is written by the rule itself: the changed columns go to
    // the base table, the edit ends and the tab reads the row again, so that it shows its new
    // links. The post ends silently.
    [[noreturn]] void WriteBack(db::TDataSet& ds);
    // As WriteBack, but a database error refuses the row with its text, keeping it for correction.
    [[noreturn]] void WriteBackRefusingOnError(db::TDataSet& ds);

    db::DataSetCatalog m_catalog;
    std::shared_ptr<const KladrTree> m_regionTree; // null before the first build
};

extern Tdm* dm;
