#pragma once

#include "common/dialogs/TabForm.h"

#include <QMainWindow>

#include <span>
#include <utility>
#include <vector>

class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;

// One tab sheet of a main window: its object name and caption.
struct TSheetCaption {
    const char* name;
    const char* caption;
};

// The frame both programs' main windows share: the tool bar of database commands, the page
// control with one sheet per table and the places the tab forms dock into, and the status panels.
// Which sheets and forms there are and what the commands do is the derived window's.
class TDatabaseMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TDatabaseMainWindow(QWidget* parent = nullptr);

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

    // --- the tool bar's commands ---
    virtual void tbNewBaseClick() = 0;
    virtual void tbOpenClick() = 0;
    virtual void tbSaveClick() = 0;
    virtual void tbSaveKLADRClick() = 0;
    virtual void tbCompressClick() = 0;
    virtual void tbAboutClick() = 0;
    virtual void tbExitClick() = 0;

    // --- tab forms, by the place the derived window gave them ---
    TTabForm* FormAt(int place) const { return m_forms[std::size_t(place)]; }
    // Puts `form` in place `place`, freeing the form that held it. Tab forms call it (through the
    // derived window) from their constructors.
    void DockFormAt(int place, TTabForm* form);

protected:
    // Adds one sheet per caption, in order, to PageControl and returns them.
    std::vector<QWidget*> CreateSheets(std::span<const TSheetCaption> sheets);
    // Splits the settings sheet: the properties page in a scroll box on the left, the rest of the
    // sheet on the right. Returns the two holders (left, right) to give to AddFormPlace.
    std::pair<QWidget*, QWidget*> SplitSettingsSheet(QWidget* sheet);
    // Adds the next place of a tab form inside holder, holding an empty form until one docks.
    void AddFormPlace(QWidget* holder);

private:
    void CreateToolBar();
    void CreateStatusBar();
    QToolButton* AddToolButton(const QString& name, const QString& hint, int icon);

    std::vector<QWidget*> m_holders;
    std::vector<TTabForm*> m_forms;
};
