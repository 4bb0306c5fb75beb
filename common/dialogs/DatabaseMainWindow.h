#pragma once

#include "common/dialogs/TabForm.h"
#include "common/ui/AppMessageBox.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TDatabaseModule;
class TVantDBGrid;
enum class ProjectAccount : int;

namespace db {
class TDataSet;
}

// Shows the data module's refusals of edited rows as the user sees them: the message, then the
// grid that edits the row (gridOf may give none) on the refused field. The main window connects it
// with its places' grids; a form shown without the main window connects it with its own.
void ConnectRowRejections(TDatabaseModule* module, QObject* context,
                          std::function<TVantDBGrid*(const db::TDataSet*)> gridOf);

// One tab sheet of a main window: its object name and caption.
struct TSheetCaption {
    const char* name;
    const char* caption;
};

// What the main window does with the tab form of one place. The roles are flags.
enum TFormRole : unsigned {
    ConnectedOnly = 1 << 0,    // enabled only while a database is connected
    ShownOnEnter = 1 << 1,     // FormShow when its sheet becomes current
    GuardsLeaving = 1 << 2,    // CanLeave decides whether its sheet (or the window) may be left
    HiddenOnLeave = 1 << 3,    // FormHide when its sheet is left
    IdleWhileCurrent = 1 << 4, // IdleUpdate on every idle pass while its sheet is current
    MarkedByChanges = 1 << 5,  // MarkTablesChanged marks it for a reload
    GetsProjectData = 1 << 6,  // gets the project's KLADR code after each loading
    SettingsPage = 1 << 7,     // the properties page: shown afresh after a failed opening
    // A placeholder row whose first edit was cancelled is deleted only while the form is in front
    // (its sheet current, or borrowed by a picker that is shown)
    PlaceholderOnlyInFront = 1 << 8,
};

// The roles of a table tab: it needs a database, is shown, guarded and idled with its sheet, is
// marked by changes of other tabs and gets the project's code.
inline constexpr unsigned kTableTabRoles =
    ConnectedOnly | ShownOnEnter | GuardsLeaving | IdleWhileCurrent | MarkedByChanges | GetsProjectData;

// The roles of the properties page on the settings sheet.
inline constexpr unsigned kSettingsPageRoles =
    ConnectedOnly | ShownOnEnter | HiddenOnLeave | IdleWhileCurrent | GetsProjectData | SettingsPage;

// What the window does with the form of one place: its roles, the dataset (by component name
// in the data module) whose record count the status bar shows while its sheet is current, and the
// dataset whose rows the form's grid edits, for which the data module's row rules report to it.
struct TPlaceRoles {
    unsigned roles = 0;
    const char* countedDataSet = nullptr;
    const char* editedDataSet = nullptr;
};

// One step of LoadTabs: the place whose LoadTable runs and the splash line written before it
// (line 0: none).
struct TLoadStep {
    int place;
    int splashLine;
    const char* splashText;
};

// How the two programs' windows differ in their common routines.
struct TMainWindowPolicy {
    // Timer ticks before the splash closes: with a database open, and with none.
    int ticksWithDatabase = 2;
    int ticksWithoutDatabase = 2;
    // Whether the reopening after a compaction asks for the login again; when it does not, the
    // logged-in account and its mode go on.
    bool loginAfterCompaction = true;
    // Save as over an existing file: ask before replacing it, or refuse it.
    bool saveAsAsksBeforeReplacing = false;
    // Whether "Сохранить КЛАДР" needs an open database.
    bool saveKLADRNeedsDatabase = false;
    // Flags of the box that reports a failed compaction.
    int compactionErrorFlags = AppMsg::Error;
};

// The frame both programs' main windows share: the tool bar of database commands with the recent
// list, the page control with one sheet per table and the places the tab forms dock into, the
// status panels, the idle routine, the timer that closes the splash and runs the login after each
// loading, the tab protocol and the database commands (new, open, recent, save as, compaction).
// Which sheets and forms there are, what each form's place does and how the programs' databases
// differ is the derived window's (SetFormPlaces, LoadSteps, Policy) and its data module's profile.
class TDatabaseMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TDatabaseMainWindow(TDatabaseModule* module, QWidget* parent = nullptr);
    ~TDatabaseMainWindow() override;

    // --- visual parts ---
    QToolBar* ToolBar = nullptr;
    QToolButton* tbNewBase = nullptr;
    QToolButton* tbOpen = nullptr;
    QMenu* pmOpen = nullptr; // the recent databases, the drop-down of tbOpen
    QToolButton* tbSave = nullptr;
    QToolButton* tbSaveKLADR = nullptr;
    QToolButton* tbCompress = nullptr;
    QToolButton* tbAbout = nullptr;
    QToolButton* tbExit = nullptr;

    QTabWidget* PageControl = nullptr;
    QScrollArea* sbProperty = nullptr; // the properties page's scroll box on the settings sheet
    QSplitter* spProperty = nullptr;

    // Status panels: 0 hints (the status bar's message), 1 database size, 2 record count.
    QLabel* StatusSize = nullptr;
    QLabel* StatusCount = nullptr;

    QTimer* Timer = nullptr; // closes the splash, then runs the login step

    // --- state ---
    QStringList RecentFiles;    // index 0 the latest; may hold more than 20 during a run
    // The window's contents and tool bar take commands; copied into their enabled state by every
    // idle pass. False from an opening until its login step has settled the account.
    bool WindowEnabled = false;
    int TimerTicks = 0;
    int LoginFailures = 0;
    // The account the reopening after a compaction goes on with, where the policy asks no login
    // then: set while that reopening runs, so that its login step settles it in the data module
    // again; cleared by that step, and when the reopening fails.
    std::optional<ProjectAccount> AccountAfterReopening;
    QString BaseCaption;
    db::TDataSet* StatusDataSet = nullptr; // the dataset whose record count panel 2 shows
    unsigned IdlePasses = 0;               // the database size is read on every 100th pass

    // The template copied by the new-database command; Base.mdb beside the program unless set.
    QString TemplateFile;
    // What the program is, shown under its title on the splash.
    QString ProgramDescription;
    // How the program ends (cancelled login, third wrong login); closes the window unless set.
    std::function<void()> EndProgramHandler;

    // --- tab forms, by the place the derived window gave them ---
    TTabForm* FormAt(int place) const { return m_forms[std::size_t(place)]; }
    // Puts `form` in place `place`, freeing the form that held it. Tab forms call it (through the
    // derived window) from their constructors.
    void DockFormAt(int place, TTabForm* form);

    // --- routines used by others ---
    // Brings every tab up to date with the open database (or with none): the project row, the
    // display formats, the region tree behind the splash, each tab's LoadTable; then arms the
    // timer (splash, login) and sets the caption. Runs on first show and after every opening.
    void LoadTabs();
    // The title, with " [file name]" while a database is open.
    void UpdateCaption();
    void SetDisplayFormats();
    // Marks the tabs that show data of several tables for a reload when next shown; the tab that
    // made the change passes its grid and is not marked.
    void MarkTablesChanged(const TVantDBGrid* changedGrid = nullptr);
    // Moves the connected database to the front of the list, saves the list, rebuilds the menu.
    void UpdateRecentList();
    void BuildOpenMenu();

    // --- the tool bar's commands ---
    virtual void tbNewBaseClick();
    virtual void tbOpenClick();
    void RecentItemClick(int index);
    virtual void tbSaveClick();
    virtual void tbSaveKLADRClick();
    virtual void tbCompressClick();
    virtual void tbAboutClick();
    virtual void tbExitClick();

    // Compacts the connected database into a temporary file, checks the copy and swaps it in,
    // keeping the former file under the backup extension (".~" + the database's). False when
    // nothing is connected or the compaction failed (shown) or was cancelled; the database file
    // is then as it was. The connection is closed either way.
    bool CompactOpenDatabase();

    // The windows that stay open beside this one let go of the project when an opening starts:
    // they close, and hold nothing of it, until the login settles who may do what. The find
    // dialog here; the derived window adds its own.
    virtual void CloseSideWindows();

    // --- the loop ---
    void IdleUpdate();
    // Every tab takes the account the login step settled (TTabForm::FollowAccount).
    void FollowAccount();
    // The tidy-up of `tab`'s reload (TTabForm::TidyUpAtReload): the tabs tidy until none removes
    // anything, as after a login, and when one did, every other tab shows its rows afresh when
    // next shown.
    void TidyUpAtReloadOf(TTabForm* tab);
    void TimerTimer();
    void LoginStep();
    void EndProgram();

protected:
    // Adds one sheet per caption, in order, to PageControl and returns them.
    std::vector<QWidget*> CreateSheets(std::span<const TSheetCaption> sheets);
    // Splits the settings sheet: the properties page in a scroll box on the left, the rest of the
    // sheet on the right. Returns the two holders (left, right) to give to AddFormPlace.
    std::pair<QWidget*, QWidget*> SplitSettingsSheet(QWidget* sheet);
    // Adds the next place of a tab form inside holder (on sheet), holding an empty form until one
    // docks.
    void AddFormPlace(QWidget* holder, QWidget* sheet, const TPlaceRoles& roles);

    // The derived window's loading and policy; set in its constructor.
    // The loading both programs follow: the main table of objects or plots with its splash line
    // (line 2), the municipalities (line 3), the settlements (line 4), then the other places in
    // order.
    void SetLoadOrder(int mainTable, const char* mainTableText, int municipalities, int settlements,
                      std::initializer_list<int> others);
    void SetPolicy(const TMainWindowPolicy& policy) { m_policy = policy; }

    // Gives the tabs' frames the project's data after the region tree is built (the KLADR code
    // read from ProjectData, empty with no database). By default the places that GetProjectData
    // receive the code while connected.
    virtual void ApplyProjectData(bool connected, const QString& projectKLADR);
    // Gives every place that GetsProjectData the code and category (-1: none).
    void GiveProjectData(const QString& projectKLADR, int categoryId);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateToolBar();
    void CreateStatusBar();
    QToolButton* AddToolButton(const QString& name, const QString& hint, int icon);
    bool IsConnected() const;
    bool PlaceHas(std::size_t place, TFormRole role) const;

    // Sets WindowEnabled and applies it to the window's contents and tool bar at once.
    void SetWindowEnabled(bool enabled);
    void ApplyWindowEnabled();
    // Nobody is logged in: the window takes no command and the data module lets nothing write
    // into the project (RestrictedMode reads it), until a login is accepted.
    void AwaitLogin();
    // The login step has settled the account: the data module lets it write if it may, the window
    // takes commands again, the tabs tidy their tables for an account that may write, and every
    // tab follows the account's mode.
    void SettleAccount(ProjectAccount account);
    // The housekeeping the opening leaves to the one who may write (TTabForm::TidyUp): once such
    // an account is settled, the tabs tidy their tables until none has more to remove, and the
    // tabs are shown afresh when one changed.
    void TidyUpTabs();
    // Every tab tidies (TTabForm::TidyUp) again until none removes anything; true when one did.
    bool TidyUpUntilNothingRemoved();

    // What the data module's row rules report, acted on by the form that edits the dataset.
    void ConnectRowRules();
    // A write that runs on the project with events handled (RunningWrite) holds the window: it
    // takes no command and does not close meanwhile.
    void ConnectRunningWrites();
    // Nothing holds the project open: no write runs on it. The commands that close or reopen the
    // project, and the window's close, do nothing until then.
    bool ProjectMayClose() const;
    // The place whose form edits dataSet's rows; -1 for none.
    int PlaceEditing(const db::TDataSet* dataSet) const;
    // The grid of that place's form; nullptr when there is none (yet).
    TVantDBGrid* GridEditing(const db::TDataSet* dataSet) const;
    // The form of place is in front: its sheet is current, or a shown picker borrows it.
    bool PlaceInFront(int place) const;

    // The tab protocol around a change of the active sheet.
    bool PageControlChanging(QWidget* leaving);
    void PageControlChange(QWidget* entering);
    void OnCurrentChanged(int index);
    void UpdateDatabaseSize();

    // Opens path and reloads everything, or shows the unconnected settings page after a failure.
    // resetLogin as for the data module's OpenDatabase. True when the database was opened.
    bool OpenAndLoad(const QString& path, bool resetLogin);
    // Saves the recent list (first 20) and rebuilds the menu.
    void SaveRecentList();
    // Why the new-database command cannot work (no classifier regions, no template); empty when
    // it can.
    QString NewDatabaseUnavailableText() const;
    // Copies the template to path; false (with the error shown) when it cannot.
    bool CreateFromTemplate(const QString& path);
    // Writes the new project row of a database just created: region, no restricted account, the
    // administrator of the dialog.
    void WriteNewProject();
    // Whether save as may write target: an existing file is refused or, by the policy, replaced
    // after a question; the open database itself never.
    bool SaveAsTargetAllowed(const QString& target, const QString& failure);
    // Writes a compacted, checked copy of the database at source to target under the progress
    // dialog (captioned `caption`). False when it failed (the reason in *failure) or was
    // cancelled (*failure empty); nothing is left at target then. The caller reports the failure.
    bool VacuumUnderProgress(const QString& source, const QString& target, const QString& caption,
                             QString* failure);
    void ShowPropertyUnconnected();

    TDatabaseModule* m_module = nullptr;
    TMainWindowPolicy m_policy;
    std::vector<QWidget*> m_holders;
    std::vector<TTabForm*> m_forms;
    struct FormPlace {
        QWidget* sheet;
        TPlaceRoles roles;
    };
    std::vector<FormPlace> m_places;
    std::vector<TLoadStep> m_loadSteps;
    int m_currentIndex = 0;
    // The tab left was asked before the page changed (a click on the tab rows): not again after.
    bool m_leaveAsked = false;
    bool m_shown = false;
    bool m_loginRetry = false; // the next login step follows a refused pair
};

// A program's main window whose places are named by the program's enumeration of its tab forms.
template <class FormName> class TProgramMainWindow : public TDatabaseMainWindow {
public:
    using TDatabaseMainWindow::TDatabaseMainWindow;

    TTabForm* Form(FormName form) const { return FormAt(int(form)); }
    // Puts `form` in the place of `which`, freeing the form that held it. Tab forms call it from
    // their constructors.
    void DockForm(FormName which, TTabForm* form) { DockFormAt(int(which), form); }
};

// Frees a program's main window with the dialogs it owns, the splash and the address classifier
// module, and clears the globals of the shared dialogs. The program clears its own.
void DestroyMainWindowAndSharedDialogs(TDatabaseMainWindow* window);
