#pragma once

#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/InstanceLock.h"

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

// --- which database is open and with which accounts (GUI thread only) ----------------------

// Folder of the connected project database, with a trailing '/', and its file name with the
// extension. Both name the connected database at all times: they change only when an opening
// succeeds and are empty while nothing is connected. A worker copies DBFolder + DBFileName when
// it starts and opens its own connection.
extern QString DBFolder;
extern QString DBFileName;

// Accounts of the open database. The names are in clear; a password is held as the database
// keeps it (a salted hash, or the clear text of an older database): compare through
// Accounts.h, never directly.
extern QString AdminName;
extern QString AdminPassword;
extern QString UserName;
extern QString UserPassword;
// The last name that logged in successfully (settings value DefUser).
extern QString DefUserName;

// True while the logged-in account is the restricted user (and before the first login step):
// no command that writes is offered.
extern bool RestrictedMode;
// True while the connected database is open read-only (the user may not write its file): every
// login is then in the restricted mode.
extern bool ReadOnlyDatabase;

// Flags of the run that leave plots out of the tax potential: plots whose name begins
// "Единое" (NoEdZem), "Обособленный" (NoObosUch), plots without a current cost (NoCost).
extern bool NoEdZem;
extern bool NoObosUch;
extern bool NoCost;

// --- per-user settings ---------------------------------------------------------------------

// The program's settings key (the registry key on Windows), the name its settings file takes
// elsewhere, and its values.
inline constexpr const char* kProgramSettingsKey = "SOFTWARE\\Pratina 2.1";
inline constexpr const char* kProgramSettingsName = "Pratina";
inline constexpr const char* kRecentValuePrefix = "DBKadastrPath"; // DBKadastrPath1..20
inline constexpr const char* kDefUserValue = "DefUser";
inline constexpr int kRecentCount = 20;

// The program's settings: the registry key kProgramSettingsKey of the current user on Windows,
// the user's settings file kProgramSettingsName elsewhere (OpenUserSettings); an INI file given
// by SetProgramSettingsFile when set.
std::unique_ptr<QSettings> OpenProgramSettings();
// Tests: keep the settings in this INI file (an empty path restores the default place).
void SetProgramSettingsFile(const QString& iniPath);

// The recent-database list of the settings (DBKadastrPath1..20, in order, without gaps).
QStringList ReadRecentList();
// Rewrites DBKadastrPath1..n and deletes the values beyond the list.
void WriteRecentList(const QStringList& paths);

// --- the data module -----------------------------------------------------------------------

// The land program's data module: its one connection to the open project database and every
// dataset the tab forms show. Created first at start-up; reads the settings and opens nothing.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject* owner = nullptr);
    ~Tdm() override;

    // Opens the project database at path: closes the current connection, locks the file for this
    // instance, connects, upgrades an older database (account columns, Parcels.Address), loads
    // the accounts and opens every dataset whose tag is not 1. On success DBFolder and DBFileName
    // name path. A missing file returns false without a message; any other failure (another
    // instance has the file, an empty file, a file of another kind, a folder that cannot be
    // written) is shown (error box) and leaves nothing connected; the file is never created or
    // changed by a failed opening. A file the user may not write opens read-only (ReadOnlyDatabase)
    // and says so. resetLogin: the opening starts a new login (open, recent list, new database)
    // rather than keeping the login state (save as, compaction).
    bool OpenDatabase(const QString& path, bool resetLogin);
    // Closes the connection and every dataset and releases the file for other instances;
    // DBFolder and DBFileName become empty.
    void CloseDatabase();
    // As CloseDatabase, but the file stays locked for this instance until it is opened again or
    // closed: the compaction swaps the file under its name while no other instance may take it.
    void CloseConnection();
    bool IsConnected() const { return ADOKadastrConnection.isOpen(); }
    // DBFolder + DBFileName (empty while nothing is connected).
    static QString DatabasePath();

    // The upgrade's column additions: ALTER TABLE ... ADD COLUMN, then the default written to
    // every existing row. A failure shows the database's message (error box) and returns false.
    bool AddProjectDataColumn(const QString& name, const QVariant& defaultValue, const QString& type);
    bool AddParcelsColumn(const QString& name, const QVariant& defaultValue, const QString& type);

    // The project's region: the first two characters of ProjectData.KLADR ("" when not connected).
    QString RegionCode() const;

    // Applies the project's decimals (LenSCCost, LenCost, LenRate, LenSbor of ProjectData) to the
    // display formats of the cost, rate and levy fields. Only while connected.
    void SetDisplayFormats();

    // The region tree the calculated address fields read: the immutable snapshot of the region
    // tree window's last build (TfrmTreeKLADR::TreeBuilt), never the window itself.
    void SetRegionTree(const std::shared_ptr<const KladrTree>& tree) { m_regionTree = tree; }

    // Totals of the current and planned tax potential of the rates tab; the shares Dolya and
    // NewDolya of adsRates are computed from them.
    double RatesTotalSbor = 0;
    double RatesTotalNewSbor = 0;

    // The first entry of the recent list as read at creation: where the open dialog starts
    // while no database is connected.
    QString InitialPath;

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

    db::Connection ADOKadastrConnection;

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

    QList<db::TDataSet*> DataSets() const;
    // A dataset by its component name ("adsParcels"), nullptr when unknown.
    db::TDataSet* DataSetByName(const QString& name) const;
    // A field by its component name ("adsParcelsCadastralNo", "adsParcelsPoselsKLADR"),
    // nullptr when unknown.
    db::TField* FieldByComponentName(const QString& componentName) const;

    // The stored (design) query of a dataset; a tab may go back to it.
    QString StoredCommandText(const db::TDataSet* dataSet) const;

Q_SIGNALS:
    // An opening begins: the main window disables itself; with resetLogin it also resets its
    // login counters.
    void OpeningStarted(bool resetLogin);
    // An opening failed after it had begun: the main window enables itself again.
    void OpeningFailed();
    // An opening succeeded (caption: base caption + " [" + fileName + "]").
    void DatabaseOpened(const QString& fileName);

private:
    bool UpgradeDatabase();
    void LoadAccounts();
    bool AddColumn(const QString& table, const QString& name, const QVariant& defaultValue,
                   const QString& type);
    void SetUpFieldEvents();
    // The before-post, before-cancel and before-delete rules of the datasets (DataModeRules.cpp).
    void SetUpRowRules();
    void DateSaveXMLSetText(db::TField& sender, const QString& text);

    db::InstanceLock m_instanceLock;
    QHash<const db::TDataSet*, QString> storedTexts_;
    QHash<QString, db::TField*> componentFields_; // lower-case component name -> field
    std::shared_ptr<const KladrTree> m_regionTree; // null before the first build
};

extern Tdm* dm;
