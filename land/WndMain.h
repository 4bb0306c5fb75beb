#pragma once

#include "common/dialogs/DatabaseMainWindow.h"
#include "land/TabForm.h"

#include <QStringList>

#include <array>
#include <functional>

class QTimer;

namespace db {
class TDataSet;
}

// Puts `path` at the front of a recent-database list: an entry naming the same file further down
// moves to the front (written as `path` gives it); a path not yet listed is inserted first. The
// comparison follows the file system: case-sensitive where paths are (Linux). An empty path
// changes nothing.
void MoveToFrontOfRecent(QStringList& list, const QString& path);

// True when the two texts name the same file path (letter case counts where the file system's
// does).
bool SameFilePath(const QString& a, const QString& b);

// The land program's main window: the tool bar of database commands, one tab sheet per table with
// the tab forms docked into them, the status bar, the idle routine that keeps the window current,
// and the timer that closes the splash and runs the login after each loading.
class TWndMain : public TDatabaseMainWindow {
    Q_OBJECT
public:
    explicit TWndMain(QWidget* parent = nullptr);
    ~TWndMain() override;

    // --- tab sheets ---
    QWidget* tsProperty = nullptr;
    QWidget* tsMOs = nullptr;
    QWidget* tsRates = nullptr;
    QWidget* tsPosels = nullptr;
    QWidget* tsRegPochvy = nullptr;
    QWidget* tsZors = nullptr;
    QWidget* tsZorPochvy = nullptr;
    QWidget* tsParcels = nullptr;
    QWidget* tsDictionary = nullptr;

    QTimer* Timer = nullptr;

    // --- state ---
    QStringList RecentFiles; // index 0 the latest
    bool WindowEnabled = false;
    int TimerTicks = 0;
    int LoginFailures = 0;
    QString BaseCaption;
    db::TDataSet* StatusDataSet = nullptr;
    int IdlePasses = 1; // the database size is read on every 100th pass

    // The template copied by the new-database command; Base.mdb beside the program unless set.
    QString TemplateFile;
    // How the program ends (cancelled login, third wrong login); closes the window unless set.
    std::function<void()> EndProgramHandler;

    // --- tab forms ---
    TTabForm* Form(LandForm form) const { return FormAt(int(form)); }
    // Puts `form` in the place of `which`, freeing the form that held it. Tab forms call it from
    // their constructors.
    void DockForm(LandForm which, TTabForm* form) { DockFormAt(int(which), form); }
    QWidget* SheetOf(LandForm form) const;

    // --- routines used by others ---
    void LoadTabs();
    void UpdateCaption();
    // Moves the connected database to the front of the list, saves the list, rebuilds the menu.
    void UpdateRecentList();
    void BuildOpenMenu();
    void SetDisplayFormats();

    // --- commands ---
    void tbNewBaseClick() override;
    void tbOpenClick() override;
    void RecentItemClick(int index);
    void tbSaveClick() override;
    void tbCompressClick() override;
    void tbSaveKLADRClick() override;
    void tbAboutClick() override;
    void tbExitClick() override;

    // Compacts the connected database into a temporary file and swaps it in, keeping the former
    // file as ".~mds". False when nothing is connected or the compaction failed or was cancelled;
    // the database file is then as it was. The connection is closed either way.
    bool CompactOpenDatabase();

    // --- the loop ---
    void IdleUpdate();
    void TimerTimer();
    void LoginStep();
    void EndProgram();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreatePages();

    // The tab protocol around a change of the active sheet.
    bool PageControlChanging(QWidget* leaving);
    void PageControlChange(QWidget* entering);
    void OnCurrentChanged(int index);

    // Opens path and reloads everything, or shows the unconnected settings page after a failure.
    // resetLogin as for Tdm::OpenDatabase. True when the database was opened.
    bool OpenAndLoad(const QString& path, bool resetLogin);
    // Saves the recent list (first 20) and rebuilds the menu.
    void SaveRecentList();
    // Why the new-database command cannot work (no classifier regions, no template); empty when
    // it can.
    QString NewDatabaseUnavailableText() const;
    // Copies the template to path; false (with the error shown) when it cannot.
    bool CreateFromTemplate(const QString& path);
    // Writes a compacted copy of the database at source to target under the progress dialog
    // (captioned `caption`). False when it failed (the reason in *failure) or was cancelled
    // (*failure empty); nothing is left at target then. The caller reports the failure.
    bool VacuumUnderProgress(const QString& source, const QString& target, const QString& caption,
                             QString* failure);
    void ShowPropertyUnconnected();

    int currentIndex_ = 0;
    bool shown_ = false;
    bool loginRetry_ = false; // the next login step follows a refused pair
};

extern TWndMain* WndMain;
