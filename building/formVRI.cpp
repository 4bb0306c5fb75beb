#include "building/formVRI.h"

#include "building/Function.h"
#include "building/formMaxRates.h"
#include "common/grid/VantDBGrid.h"

#include <QLabel>
#include <QToolBar>
#include <QToolButton>

TfrmVRI* frmVRI = nullptr;

TfrmVRI::TfrmVRI(QWidget* parent) : TBorrowingDialog(parent) {
    setObjectName(QStringLiteral("frmVRI"));
    setWindowTitle(QStringLiteral("Виды разрешенного использования"));
    resize(497, 366);
    if (!frmVRI) frmVRI = this;
}

TfrmVRI::~TfrmVRI() {
    FormHide();
    if (frmVRI == this) frmVRI = nullptr;
}

QWidget* TfrmVRI::BorrowedForm() const {
    return frmMaxRates;
}

void TfrmVRI::Borrowed() {
    frmMaxRates->Panel1->hide();
    frmMaxRates->ToolBar->hide();
    if (TVantDBGrid* grid = frmMaxRates->Grid) {
        grid->Column(2).Field.SetVisible(false);
        grid->Column(3).Field.SetVisible(false);
    }
    // The picker only chooses.
    if (frmMaxRates->tbEdit->isChecked()) {
        SetGridEditMode(frmMaxRates->Grid, false);
        frmMaxRates->tbEdit->setChecked(false);
    }
}

void TfrmVRI::Returned() {
    frmMaxRates->Panel1->show();
    frmMaxRates->ToolBar->show();
    if (TVantDBGrid* grid = frmMaxRates->Grid) {
        grid->Column(2).Field.SetVisible(true);
        grid->Column(3).Field.SetVisible(true);
    }
}
