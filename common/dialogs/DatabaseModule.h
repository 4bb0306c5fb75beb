#pragma once

#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/InstanceLock.h"
#include "common/db/WriteGate.h"
#include "common/dialogs/DatabaseSession.h"

#include <QList>
#include <QObject>
#include <QString>

#include <exception>

// What tells one program's project databases and settings from the other's.
struct TDatabaseProfile {
    // The settings key (the registry key under the current user on Windows) and the name of the
    // settings file elsewhere.
    QString settingsKey;
    QString settingsName;
    // The database file's extension without the dot ("mds"); a compaction keeps the former file
    // under ".~" + extension.
    QString extension;
    // The open and save dialogs' filter, "text (*.ext)|*.ext".
    QString fileFilter;
    // A table that only this program's projects have, and one that only the other program's
    // have with the words that name that program's projects ("проект программы ... (...)"): a
    // project of the other program is refused in those words before anything reads or upgrades
    // it, rather than with the first field the program misses.
    QString projectTable;
    QString otherProjectTable;
    QString otherProjectWords;
};

// The account the login step settled for the open project: none from the start of an opening until
// a pair for it is accepted.
enum class ProjectAccount : int { None, Administrator, Restricted };

class TDatabaseModule;
// The program's data module: the last one made that is still alive (one program runs per process),
// nullptr before there is one. RestrictedMode reads its account.
TDatabaseModule* ProgramDataModule();

// The part both programs' data modules share: the one connection to the open project database,
// the lock that keeps other instances off it, the opening with its checks, and the accounts of
// the open database. Created first at start-up; reads the settings and opens nothing. The
// program's module derives from it and adds its datasets as children.
class TDatabaseModule : public QObject {
    Q_OBJECT
public:
    TDatabaseModule(const TDatabaseProfile& profile, QObject* owner = nullptr);
    ~TDatabaseModule() override;

    const TDatabaseProfile& Profile() const { return m_profile; }

    // Opens the project database at path: closes the current connection, locks the file for this
    // instance, connects, lets the program upgrade an older database, loads the accounts and
    // opens every dataset whose tag is not 1. On success DBFolder and DBFileName name path. A
    // missing file returns false without a message; any other failure (another instance has the
    // file, an empty file, a file of another kind, a folder that cannot be written) is shown
    // (error box) and leaves nothing connected; the file is never created or changed by a failed
    // opening. A file the user may not write opens read-only (ReadOnlyDatabase) and says so.
    // resetLogin: the opening starts a new login (open, recent list, new database) rather than
    // keeping the login state (save as, compaction). Either way no account is settled for the
    // file opened: nothing writes into it until SettleAccount lets the administrator in.
    // While a write runs on the project (WriteRunning) it changes nothing and returns false.
    bool OpenDatabase(const QString& path, bool resetLogin);
    // Closes the connection and every dataset and releases the file for other instances;
    // DBFolder and DBFileName become empty. Nothing while a write runs on the project.
    void CloseDatabase();
    // As CloseDatabase, but the file stays locked for this instance until it is opened again or
    // closed: the compaction swaps the file under its name while no other instance may take it.
    void CloseConnection();

    // A write into the project that lets the window thread handle events while it runs (a loop
    // under the progress window) holds a RunningWrite: meanwhile the project stays open as it is
    // (see OpenDatabase, CloseDatabase, CloseConnection), and RunningWriteChanged tells when the
    // last one lets go.
    bool WriteRunning() const { return m_runningWrites > 0; }
    bool IsConnected() const { return ADOKadastrConnection.isOpen(); }
    // DBFolder + DBFileName (empty while nothing is connected).
    static QString DatabasePath();
    // Where a compaction keeps the former file of the database at path.
    QString BackupPathOf(const QString& path) const;

    // Who may write into the open project is the module's to say, not a window's: nobody from the
    // start of an opening until its login step settles an account (SettleAccount), then only the
    // administrator, and never into a file open read-only. Meanwhile every connection of the
    // program to the project (the module's own, each worker's) refuses to write (db::WriteGate),
    // so a writer that skips a window's check fails with SQLITE_READONLY and writes nothing. The
    // opening's own writes (an older project's upgrade, a new project's first row) lift the
    // refusal for themselves (db::WritesLifted on ADOKadastrConnection).
    void SettleAccount(ProjectAccount account);
    ProjectAccount Account() const { return m_account; }
    bool MayWrite() const;

    // The module's datasets (its children), in creation order.
    QList<db::TDataSet*> DataSets() const;
    // A dataset by its component name ("adtProjectData"), nullptr when unknown.
    db::TDataSet* DataSetByName(const QString& name) const;
    // The project's settings row, nullptr while the module has none.
    db::TDataSet* ProjectDataSet() const { return DataSetByName(QStringLiteral("adtProjectData")); }

    // Applies the project's decimals to the display formats of the cost, rate and levy fields.
    virtual void SetDisplayFormats() {}

    // The first entry of the recent list as read at creation: where the open dialog starts
    // while no database is connected.
    QString InitialPath;

    db::Connection ADOKadastrConnection;

    // Set when a before-post rule refused the row (RowRejected told why): a silent abort with the
    // flag set is a refusal, without it the rule wrote the row itself.
    bool ValidationFailed = false;
    // A rule's refusal of the edited row of dataSet: RowRejected says why (message, empty when it
    // was said already) and for which field, and the post ends silently with ValidationFailed set.
    [[noreturn]] void RejectRow(db::TDataSet& dataSet, const QString& message, const QString& fieldName);
    // For a rule's write that failed with `error`: the row's refusal in the error's words, unless
    // the disk is full, which goes on to the caller as it is (the program's exit then ends without
    // the row instead of staying open). Called in the handler of `error`.
    [[noreturn]] void RejectRowOnError(db::TDataSet& dataSet, const std::exception& error);

Q_SIGNALS:
    // What the row rules did that a window shows or acts on: the data module knows no window, so
    // it says what happened and the main window decides what the user sees and which tab acts.
    // A rule refused the edited row of dataSet (see RejectRow).
    void RowRejected(db::TDataSet* dataSet, const QString& message, const QString& fieldName);
    // A rule wrote the edited row of dataSet itself: the tab showing it reads it again.
    void RowWrittenBack(db::TDataSet* dataSet);
    // The first edit of a placeholder row of dataSet, just inserted, was cancelled: the row
    // should go again.
    void PlaceholderCancelled(db::TDataSet* dataSet);
    // A posted row changed what the tabs of several tables show; changedDataSet's own tab, when
    // given, is up to date already.
    void TablesChanged(db::TDataSet* changedDataSet);

    // An opening begins: the main window disables itself; with resetLogin it also resets its
    // login counters.
    void OpeningStarted(bool resetLogin);
    // An opening failed after it had begun: the main window enables itself again.
    void OpeningFailed();
    // An opening succeeded (caption: base caption + " [" + fileName + "]").
    void DatabaseOpened(const QString& fileName);
    // The first RunningWrite was taken, or the last one let go.
    void RunningWriteChanged(bool running);

protected:
    // Brings an older database up to the program's schema once it is connected; false (the
    // reason shown) refuses the opening. A read-only database that needs it throws.
    virtual bool UpgradeDatabase() { return true; }

private:
    friend class RunningWrite;
    void BeginRunningWrite();
    void EndRunningWrite();

    void LoadAccounts();
    // Throws, with words for the user, when the connected file is a project of the other program.
    void CheckProjectKind();

    TDatabaseProfile m_profile;
    db::InstanceLock m_instanceLock;
    ProjectAccount m_account = ProjectAccount::None;
    db::WriteGate m_writeGate;
    int m_runningWrites = 0;
};

// Held while a write into the module's project runs with the window thread's events handled
// meanwhile, from before its first write until it has said what it did: the duplicate marks, the
// delete-alls that walk their rows under the progress window. Nothing closes or reopens the
// project under it, and the main window takes no command and does not close; the user stops the
// write with the progress window's own stop. They nest.
class RunningWrite {
public:
    explicit RunningWrite(TDatabaseModule& module) : m_module(module) { m_module.BeginRunningWrite(); }
    ~RunningWrite() { m_module.EndRunningWrite(); }
    RunningWrite(const RunningWrite&) = delete;
    RunningWrite& operator=(const RunningWrite&) = delete;

private:
    TDatabaseModule& m_module;
};
