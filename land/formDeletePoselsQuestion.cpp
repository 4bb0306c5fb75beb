/*
 * Builds a modal question with two exclusive choices and the OK and Cancel buttons. It deletes
 * nothing itself: the caller reads the radio buttons after the dialog has been accepted.
 */
#include "land/formDeletePoselsQuestion.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmDeletePoselsQuestion* frmDeletePoselsQuestion = nullptr;

TfrmDeletePoselsQuestion::TfrmDeletePoselsQuestion(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDeletePoselsQuestion"));
    setWindowTitle(QStringLiteral("Удаление населенных пунктов"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Удалить"), this);
    auto* groupLayout = new QVBoxLayout(group);
    rbDelAll = new QRadioButton(QStringLiteral("Все населенные пункты и связанные с ними объекты недвижимости"), group);
    rbDelAll->setObjectName(QStringLiteral("rbDelAll"));
    rbDelNoLink = new QRadioButton(QStringLiteral("Населенные пункты, не связанные с объектами недвижимости"), group);
    rbDelNoLink->setObjectName(QStringLiteral("rbDelNoLink"));
    // The narrower deletion is preset, so confirming without a choice spares the settlements that
    // have linked property. Both buttons have the group box as parent, which makes Qt keep them
    // exclusive.
    rbDelNoLink->setChecked(true);
    groupLayout->addWidget(rbDelAll);
    groupLayout->addWidget(rbDelNoLink);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The first instance becomes the global one; a later one leaves it alone, and the destructor
    // clears it only for the registered instance.
    if (!frmDeletePoselsQuestion) frmDeletePoselsQuestion = this;
}

TfrmDeletePoselsQuestion::~TfrmDeletePoselsQuestion() {
    if (frmDeletePoselsQuestion == this) frmDeletePoselsQuestion = nullptr;
}
