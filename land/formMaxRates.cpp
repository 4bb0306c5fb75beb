#include "land/formMaxRates.h"

#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"
#include "common/ui/ToolButtonIcon.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/WndMain.h"
#include "land/formVRI.h"
#include "land/frameCategory.h"

#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TfrmMaxRates* frmMaxRates = nullptr;

TfrmMaxRates::TfrmMaxRates(QWidget* parent)
    : TMaxRatesForm(parent, QStringLiteral("Ставка земельного налога, %")) {
    frmCategory = new TfrmCategory(ToolBar);
    frmCategory->OnChange = [this](TfrmCategory*, int) { ReloadData(); };
    AddToolBarFrame(ToolBar, frmCategory);
    tsEnter = ToolBar->addSeparator();
    tbEnter = new QToolButton(ToolBar);
    tbEnter->setObjectName(QStringLiteral("tbEnter"));
    tbEnter->setText(QStringLiteral("Выбрать"));
    tbEnter->setIcon(ToolButtonIcon(style(), QStyle::SP_DialogOkButton));
    tbEnter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addWidget(tbEnter);
    tsEnter->setVisible(false);
    SetToolVisible(tbEnter, false);
    connect(tbEnter, &QToolButton::clicked, this, [this] { tbEnterClick(); });
    if (!frmMaxRates) frmMaxRates = this;
    if (WndMain) WndMain->DockForm(LandForm::MaxRates, this);
}

TfrmMaxRates::~TfrmMaxRates() {
    if (frmMaxRates == this) frmMaxRates = nullptr;
}

void TfrmMaxRates::ApplyProjectData(const QString&, int categoryId) {
    frmCategory->SetCategoryID(categoryId);
}

db::TDataSet* TfrmMaxRates::MaxRatesDataSet() const {
    return dm && dm->IsConnected() ? dm->adsMaxRates : nullptr;
}

void TfrmMaxRates::SelectRates(db::TDataSet* ds) {
    const int category = frmCategory->GetCategoryID();
    // Segment 0 is the category itself, never a use kind to choose.
    if (category <= 0)
        ds->setCommandText(QStringLiteral("SELECT * FROM VRIs WHERE VRIs.ID = 0"));
    else
        ds->setCommandText(
            QStringLiteral("SELECT * FROM VRIs WHERE CategoryID = ? AND \"No\" <> 0 ORDER BY VRIs.\"No\""),
            {category});
}

void TfrmMaxRates::EditModeEntered() {
    db::TDataSet* ds = dm->adsMaxRates;
    RunShowingError([&] {
        if (ds->active() && ds->recNo() > 0) ds->edit();
    });
}

bool TfrmMaxRates::CanLeave() {
    return !MaxRatesDataSet() || !Grid || PostGridEdit(Grid);
}

void TfrmMaxRates::SetPickerMode(bool picking) {
    SetToolVisible(tbEdit, !picking);
    tsEnter->setVisible(picking);
    SetToolVisible(tbEnter, picking);
    TMaxRatesForm::SetPickerMode(picking);
}

void TfrmMaxRates::tbEnterClick() {
    if (frmVRI && frmVRI->isVisible()) frmVRI->done(QDialog::Accepted);
}

void TfrmMaxRates::GridDblClick() {
    tbEnterClick();
}
