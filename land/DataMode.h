#pragma once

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
class TVantDBGrid;

// Flags of the run that leave plots out of the tax potential: plots whose name begins
// "Единое" (NoEdZem), "Обособленный" (NoObosUch), plots without a current cost (NoCost).
extern bool NoEdZem;
extern bool NoObosUch;
extern bool NoCost;

// The land program's databases: settings, extension and the file dialogs' filter.
TDatabaseProfile LandDatabaseProfile();

// --- the data module -----------------------------------------------------------------------

// The land program's data module: its one connection to the open project database and every
// dataset the tab forms show. Created first at start-up; reads the settings and opens nothing.
class Tdm : public TDatabaseModule {
    Q_OBJECT
public:
    explicit Tdm(QObject* owner = nullptr);
    ~Tdm() override;

    // The upgrade's column additions: ALTER TABLE ... ADD COLUMN, then the default written to
    // every existing row. A failure shows the database's message (error box) and returns false.
    bool AddProjectDataColumn(const QString& name, const QVariant& defaultValue, const QString& type);
    bool AddParcelsColumn(const QString& name, const QVariant& defaultValue, const QString& type);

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
    // Set when a before-post rule rejected the row (its message shown): a silent abort with the
    // flag set is a rejection, without it the rule wrote the row itself.
    bool ValidationFailed = false;

    // Shows the message (flags 16) when it is not empty, makes the grid's current column the
    // first one bound to fieldName, focuses the grid and ends the post as a rejection (silent
    // abort with ValidationFailed set). grid may be null.
    [[noreturn]] void ShowFieldError(TVantDBGrid* grid, const QString& message, const QString& fieldName);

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
    bool AddColumn(const QString& table, const QString& name, const QVariant& defaultValue,
                   const QString& type);
    void SetUpFieldEvents();
    // The before-post, before-cancel and before-delete rules of the datasets (DataModeRules.cpp).
    void SetUpRowRules();

    db::DataSetCatalog catalog_;
    std::shared_ptr<const KladrTree> m_regionTree; // null before the first build
};

extern Tdm* dm;
