#pragma once

#include "common/dialogs/TabForm.h"

class QLabel;
class QToolBar;
class QToolButton;
class TVantDBGrid;

// "Максимальные ставки налогов", on the settings tab: the functional groups (group 0 left out)
// with their maximum current and planned tax rates, which a municipality's new rate rows start
// with. Only an administrator edits them. The group picker (TfrmVRI) borrows this form.
class TfrmMaxRates : public TTabForm {
    Q_OBJECT
public:
    explicit TfrmMaxRates(QWidget* parent = nullptr);
    ~TfrmMaxRates() override;

    QLabel* Panel1 = nullptr;
    QToolBar* ToolBar = nullptr;
    QToolButton* tbEdit = nullptr; // up at start
    TVantDBGrid* Grid = nullptr;   // "DBMaxRates"

    void LoadTable() override;
    void FormShow() override;
    void IdleUpdate() override;
    TVantDBGrid* DataGrid() const override { return Grid; }

    void ReloadData();
    void tbEditClick();
    // A click on a row picks it while the group picker is shown.
    void GridClick();

private:
    void BuildGrid();
};

extern TfrmMaxRates* frmMaxRates;
