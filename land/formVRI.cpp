#include "land/formVRI.h"

#include "common/grid/VantDBGrid.h"
#include "land/Function.h"
#include "land/formMaxRates.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

TfrmVRI* frmVRI = nullptr;

TfrmVRI::TfrmVRI(QWidget* parent) : TBorrowingDialog(parent) {
    setObjectName(QStringLiteral("frmVRI"));
    setWindowTitle(QStringLiteral("Виды разрешенного использования"));
    resize(640, 480);
}

TfrmVRI::~TfrmVRI() {
    FormHide(); // the form goes home before this window goes
}

QWidget* TfrmVRI::BorrowedForm() const {
    return frmMaxRates;
}

void TfrmVRI::Borrowed() {
    TfrmMaxRates* form = frmMaxRates;
    form->SetToolVisible(form->tbEdit, false);
    form->Panel1->hide();
    form->tsEnter->setVisible(true);
    form->SetToolVisible(form->tbEnter, true);
    if (form->Grid) {
        form->Grid->Column(2).Field.SetVisible(false);
        form->Grid->Column(3).Field.SetVisible(false);
    }
    // A pending edit of the settings tab is posted, and the picker only chooses.
    if (form->tbEdit->isChecked()) {
        SetGridEditMode(form->Grid, false);
        form->tbEdit->setChecked(false);
    }
}

void TfrmVRI::Returned() {
    TfrmMaxRates* form = frmMaxRates;
    form->SetToolVisible(form->tbEdit, true);
    form->Panel1->show();
    form->tsEnter->setVisible(false);
    form->SetToolVisible(form->tbEnter, false);
    if (form->Grid) {
        form->Grid->Column(2).Field.SetVisible(true);
        form->Grid->Column(3).Field.SetVisible(true);
    }
}
