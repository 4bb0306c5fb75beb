#pragma once

#include "common/dialogs/BorrowingDialog.h"
#include "common/dialogs/TabForm.h"

#include <optional>

class QAction;
class QToolBar;
class QToolButton;
class TVantDBGrid;

// "Подгруппы по МУ": the sub-groups of the functional groups (number = group x 100 + a running
// number below 100), added, edited and deleted in place. The sub-group picker (TfrmPodgrups2)
// borrows this form. Deleting a sub-group clears it from its objects, which stay.
class TfrmPodgrups : public TTabForm {
    Q_OBJECT
public:
    explicit TfrmPodgrups(QWidget* parent = nullptr);
    ~TfrmPodgrups() override;

    QToolBar* ToolBar2 = nullptr;
    QToolButton* tbAdd = nullptr;
    QToolButton* tbEdit = nullptr; // down at start
    QToolButton* tbDelete = nullptr;
    QAction* ToolButton6 = nullptr; // separator, shown only in the picker
    QToolButton* tbEnter = nullptr; // shown only in the picker
    TVantDBGrid* Grid = nullptr;    // "DBPodgrups"

    void LoadTable() override;
    void IdleUpdate() override;
    // The pending row is posted before the sheet (or the program) is left; a refused one keeps it.
    bool CanLeave() override;
    TVantDBGrid* DataGrid() const override { return Grid; }

    void tbAddClick();
    void tbEditClick();
    void tbDeleteClick(QObject* sender) override;
    void tbEnterClick();
    void GridDblClick();
    // The picker's controls are shown only inside the picker.
    void SetPickerControls(bool shown);

    // Deletes the current sub-group and clears it from its objects, in one transaction; false
    // (after a message) when nothing was deleted.
    bool DeleteCurrent();

protected:
    QToolButton* EditModeButton() const override { return tbEdit; }
    void EditModeButtonChanged() override { tbEditClick(); }

private:
    bool connected() const;
    bool mayWrite() const;
};

// "Подгруппы по МУ" as a picker: the caller filters adtPodgrups to the object's group and shows
// it; accepted, PickedNo holds the PodgrNo of the row current when the choice was made (read
// before the picker widens the table again). The tab's edit mode comes back when it hides.
class TfrmPodgrups2 : public TBorrowingDialog {
    Q_OBJECT
public:
    explicit TfrmPodgrups2(QWidget* parent = nullptr);
    ~TfrmPodgrups2() override;

    bool SavedEditMode = false;
    std::optional<int> PickedNo;

    // Shows the picker; the sub-group chosen, or nothing when it was closed without a choice or
    // offered none.
    std::optional<int> Pick();

    // A pending row is posted before the picker closes; a refused post keeps it open.
    bool FormCloseQuery();
    void done(int result) override;

protected:
    QWidget* BorrowedForm() const override;
    void Borrowed() override;
    void Returned() override;
    void closeEvent(QCloseEvent* event) override;
};

extern TfrmPodgrups* frmPodgrups;
extern TfrmPodgrups2* frmPodgrups2;

// The objects tab's sub-group picker: frmPodgrups2's choice, or nothing without the picker.
std::optional<int> ChooseSubgroup();
