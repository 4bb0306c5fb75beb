#include "land/formPosels2.h"

#include "common/db/DataSet.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/formPosels.h"

#include <QCloseEvent>
#include <QLayout>
#include <QVBoxLayout>

TfrmPosels2* frmPosels2 = nullptr;

TfrmPosels2::TfrmPosels2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPosels2"));
    setWindowTitle(QStringLiteral("Населенные пункты"));
    setSizeGripEnabled(true);
    resize(824, 447);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!frmPosels2) frmPosels2 = this;
}

TfrmPosels2::~TfrmPosels2() {
    FormHide(); // the tab goes home before this window goes
    if (frmPosels2 == this) frmPosels2 = nullptr;
}

void TfrmPosels2::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmPosels2::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    FormHide();
}

void TfrmPosels2::FormShow() {
    if (!frmPosels || frmPosels->parentWidget() == this) return;
    m_home = frmPosels->parentWidget();
    layout()->addWidget(frmPosels);
    frmPosels->show();
    frmPosels->SetPickerMode(true);
}

void TfrmPosels2::FormHide() {
    if (!frmPosels || frmPosels->parentWidget() != this) return;
    frmPosels->SetPickerMode(false);
    if (m_home) {
        frmPosels->setParent(m_home);
        if (m_home->layout()) m_home->layout()->addWidget(frmPosels);
        frmPosels->show();
    }
}

bool TfrmPosels2::FormCloseQuery() {
    return !frmPosels || PostGridEdit(frmPosels->Grid);
}

void TfrmPosels2::done(int result) {
    if (!FormCloseQuery()) return;
    QDialog::done(result);
}

void TfrmPosels2::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
