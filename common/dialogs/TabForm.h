#pragma once

#include "common/kladr/frameKLADR.h"

#include <QString>
#include <QWidget>

// The land program's category chooser; the building program's tabs have none.
class TfrmCategory;
class QToolButton;
class TVantDBGrid;

// What a tab form offers its program's main window. The main window starts with an empty form of
// this class in every place; each real tab form derives from it and takes its place with
// TDatabaseMainWindow::DockForm when it is created.
class TTabForm : public QWidget {
    Q_OBJECT
public:
    explicit TTabForm(QWidget* parent = nullptr) : QWidget(parent) {}

    // Rebuilds the tab's query and reopens its dataset (creating its grid on first use). Does
    // nothing while no database is connected.
    virtual void LoadTable() {}
    // The tab became visible: reload when NeedsReload is set, then refresh totals and frames.
    virtual void FormShow() {}
    // The tab is being left or hidden: leave edit mode.
    virtual void FormHide() {}
    // False keeps the user on the tab (a pending edit could not be posted).
    virtual bool CanLeave() { return true; }
    // Button and frame states, called on every idle pass while the tab is active.
    virtual void IdleUpdate() {}

    // The grid of the tab's table, where the data module shows a rejected row's column; none by
    // default.
    virtual TVantDBGrid* DataGrid() const { return nullptr; }
    // Deletes the current row of the tab's table and requeries. The data module calls it without
    // a sender to remove a fresh placeholder row whose first edit was cancelled: then nothing is
    // asked.
    virtual void tbDeleteClick(QObject* sender) { Q_UNUSED(sender); }

    // A picker window borrows the tab (picker: true) or gives it back: the tab shows its picker's
    // controls instead of its own. Only the tabs a picker borrows do anything.
    virtual void SetPickerMode(bool picker) { Q_UNUSED(picker); }

    // The tab's category chooser, which the main window fills after each opening; none by default.
    virtual TfrmCategory* CategoryFrame() { return nullptr; }
    // The tab's address chooser; none by default.
    virtual TfrmKLADR* AddressFrame() { return nullptr; }
    // The settings page chose the project's current address object: the tab's address frames show
    // the code (without a change event); the tab reloads when it is next shown.
    virtual void SetProjectKLADR(const QString& kladr) {
        if (TfrmKLADR* frame = AddressFrame()) frame->SetKLADR(kladr);
    }
    // The project's KLADR code and category (-1 in a program without categories) after an
    // opening, for the tab's frames.
    virtual void ApplyProjectData(const QString& kladr, int categoryId) {
        Q_UNUSED(kladr);
        Q_UNUSED(categoryId);
    }

    // The housekeeping writes of the tab's table that only an account that may write makes (an
    // unused placeholder removed): the main window calls it for every tab once such an account is
    // settled, and the tab's reload calls it too, never while nobody may write. True when it
    // changed rows.
    virtual bool TidyUp() { return false; }
    // The tab's reload tidies first: a placeholder of its table may be kept only by another tab's
    // unused one (the placeholder settlement keeps its municipality), so every tab of the main
    // window tidies until none removes anything (TidyUp alone without one), and the other tabs
    // show their rows afresh when one did.
    void TidyUpAtReload();

    // The tab's data is stale; set by MarkTablesChanged, cleared by the reload.
    bool NeedsReload = false;

    // The account the login settled: a restricted user sees every figure and writes nothing, so a
    // tab in edit mode (EditModeButton down) leaves it as its button's click does, unless a row is
    // still being edited there; the tab's grid knows whether the user is restricted. The
    // administrator's tabs keep the mode they are in. The main window calls it for every tab once
    // each login step has settled the account, and for the tab in front on each idle pass after.
    void FollowAccount();

protected:
    // The button whose down state is the tab's edit mode; none by default (a tab without modes).
    virtual QToolButton* EditModeButton() const { return nullptr; }
    // The edit button's state has been changed for the tab: it follows as after a click.
    virtual void EditModeButtonChanged() {}

    // Dispatches the tab events posted to the form (WM_TAB_RELOAD, WM_TAB_APPEND, WM_TAB_EDIT)
    // to the three handlers below.
    bool event(QEvent* event) override;
    // A row was written back by the data module's own statement: the grid's dataset, when open,
    // is reopened on the record and column where the user was.
    virtual void WmTabReload();
    // A new row is to be appended once the command that asked for it has returned.
    virtual void WmTabAppend() {}
    // A pending edit could not be posted on leaving edit mode: back into edit mode.
    virtual void WmTabEdit() {}
};
