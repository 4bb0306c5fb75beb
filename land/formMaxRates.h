#pragma once

#include "land/TabForm.h"

class QAction;
class QLabel;
class QToolBar;
class QToolButton;
class TfrmCategory;
class TVantDBGrid;

// The maximum land tax rates of the use kinds of one category, on the settings tab. The use-kind
// picker (TfrmVRI) borrows this form while it is shown.
class TfrmMaxRates : public TTabForm {
    Q_OBJECT
public:
    explicit TfrmMaxRates(QWidget* parent = nullptr);
    ~TfrmMaxRates() override;

    QLabel* Panel1 = nullptr; // "Максимальные ставки налогов"
    QToolBar* ToolBar = nullptr;
    QToolButton* tbEdit = nullptr;
    TfrmCategory* frmCategory = nullptr;
    QAction* tsEnter = nullptr; // separator before tbEnter, shown only inside the picker
    QToolButton* tbEnter = nullptr;
    TVantDBGrid* Grid = nullptr; // "DBMaxRates"

    void LoadTable() override;
    void FormShow() override {}
    void IdleUpdate() override;
    TfrmCategory* CategoryFrame() override { return frmCategory; }
    void ApplyProjectData(const QString& kladr, int categoryId) override;
    TVantDBGrid* DataGrid() const override { return Grid; }

    void ReloadData();
    void tbEditClick();
    void tbEnterClick();
    void GridDblClick();

    // Shows or hides a control of the tool bar (a tool bar shows its widgets through actions).
    void SetToolVisible(QWidget* control, bool visible);

private:
    void BuildGrid();
};

extern TfrmMaxRates* frmMaxRates;
