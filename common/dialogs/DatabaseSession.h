#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// What the running program knows about the project database it has open and who is logged in.
// One program runs per process, so these live once, for either program (GUI thread only).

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

// True while the account settled for the open project may not write into it: the restricted user,
// any account while the file is open read-only, and nobody from the start of an opening until its
// login step settles an account (also while nothing is connected). A reading of the program's data
// module (TDatabaseModule::MayWrite), which alone holds who is logged in, so that a window, a tab,
// a row rule or a dialog can never disagree with what the project's connections let through.
bool RestrictedMode();
// True while the connected database is open read-only (the user may not write its file): every
// login is then in the restricted mode.
extern bool ReadOnlyDatabase;

// --- per-user settings ---------------------------------------------------------------------

inline constexpr const char* kRecentValuePrefix = "DBKadastrPath"; // DBKadastrPath1..20
inline constexpr const char* kDefUserValue = "DefUser";
inline constexpr int kRecentCount = 20;

// Which settings the program keeps: its registry key under the current user on Windows
// ("SOFTWARE\\Pratina 2.1"), the user's settings file named programName elsewhere. The program's
// data module sets it when it is created.
void SetProgramSettingsKey(const QString& registryKey, const QString& programName);
// The program's settings (OpenUserSettings), or the INI file given by SetProgramSettingsFile.
std::unique_ptr<QSettings> OpenProgramSettings();
// Tests: keep the settings in this INI file (an empty path restores the default place).
void SetProgramSettingsFile(const QString& iniPath);

// The recent-database list of the settings (DBKadastrPath1..20, in order, without gaps).
QStringList ReadRecentList();
// Rewrites DBKadastrPath1..n and deletes the values beyond the list.
void WriteRecentList(const QStringList& paths);

// Puts `path` at the front of a recent-database list: an entry naming the same file further down
// moves to the front (written as `path` gives it); a path not yet listed is inserted first. The
// comparison follows the file system: case-sensitive where paths are (Linux). An empty path
// changes nothing.
void MoveToFrontOfRecent(QStringList& list, const QString& path);

// True when the two texts name the same file path (letter case counts where the file system's
// does).
bool SameFilePath(const QString& a, const QString& b);
