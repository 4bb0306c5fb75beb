#include "land/formVRI.h"

#include "common/grid/VantDBGrid.h"
#include "land/Function.h"
#include "land/formMaxRates.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TfrmVRI* frmVRI = nullptr;

TfrmVRI::TfrmVRI(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmVRI"));
    setWindowTitle(QStringLiteral("Виды разрешенного использования"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TfrmVRI::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmVRI::hideEvent(QHideEvent* event) {
    FormHide();
    QDialog::hideEvent(event);
}

void TfrmVRI::FormShow() {
    TfrmMaxRates* form = frmMaxRates;
    if (!form || form->parentWidget() == this) return;
    m_home = form->parentWidget();
    if (m_home && m_home->layout()) m_home->layout()->removeWidget(form);
    layout()->addWidget(form);
    form->show();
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

void TfrmVRI::FormHide() {
    TfrmMaxRates* form = frmMaxRates;
    if (!form || form->parentWidget() != this) return;
    layout()->removeWidget(form);
    if (m_home) {
        form->setParent(m_home);
        if (m_home->layout()) m_home->layout()->addWidget(form);
        form->show();
    }
    form->SetToolVisible(form->tbEdit, true);
    form->Panel1->show();
    form->tsEnter->setVisible(false);
    form->SetToolVisible(form->tbEnter, false);
    if (form->Grid) {
        form->Grid->Column(2).Field.SetVisible(true);
        form->Grid->Column(3).Field.SetVisible(true);
    }
}
