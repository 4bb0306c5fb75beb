#pragma once

#include "land/TabForm.h"

class QToolBar;
class QToolButton;
class TfrmKLADR;
class TfrmTreeKLADR;
class TVantDBGrid;

// The land users tab "Землепользования": the land users (a name and the KLADR code of their
// district) under the address chosen in the tab's address frame. Land users are added, named,
// given an address, deleted one by one or, when no plot is linked to them, all at once, and the
// list is exported to Excel district by district.
class TfrmZors : public TTabForm {
    Q_OBJECT
public:
    explicit TfrmZors(QWidget* parent = nullptr);
    ~TfrmZors() override;

    QToolBar* ToolBar = nullptr;
    QToolButton* tbAddZor = nullptr;
    QToolButton* tbEditZor = nullptr; // down: the grid edits
    QToolButton* tbDeleteZor = nullptr;
    QToolButton* tbDelBreakLinks = nullptr;
    TfrmKLADR* frmKLADR = nullptr;
    QToolButton* tbExportExcel = nullptr;

    TVantDBGrid* Grid = nullptr; // "DBZors", built by the first LoadTable

    // --- the tab protocol ------------------------------------------------------------------
    void LoadTable() override;
    bool CanLeave() override;
    void FormHide() override;
    void IdleUpdate() override;
    TfrmKLADR* AddressFrame() override { return frmKLADR; }
    TVantDBGrid* DataGrid() const override { return Grid; }

    // The land users under the frame's address, at the same land user when it is still listed.
    void ReloadData();
    void AddressChanged();

    // --- commands --------------------------------------------------------------------------
    void tbAddZorClick();
    void tbEditZorClick();
    // Deletes the current land user with its soils and plot links, after a question that counts
    // them; its plots stay, without a land user.
    void tbDeleteZorClick();
    // Deletes the listed land users that no plot is linked to, with their soils.
    void tbDelBreakLinksClick();
    void tbExportExcelClick();
    void GridEditButtonClick(TVantDBGrid* grid);
    void ChangeAddress(TfrmTreeKLADR* sender, const QString& code, const QString& address);

protected:
    QToolButton* EditModeButton() const override { return tbEditZor; }
    void EditModeButtonChanged() override { tbEditZorClick(); }

private:
    void CreateToolBar();
    // Leaves edit mode, posting a pending edit.
    void LeaveEditMode();
};

extern TfrmZors* frmZors;
