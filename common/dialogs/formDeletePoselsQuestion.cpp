/*
 * Supplies the shared delete question with the texts for settlements and keeps one global pointer
 * to the dialog for code that needs to reach it.
 */
#include "common/dialogs/formDeletePoselsQuestion.h"

TfrmDeletePoselsQuestion* frmDeletePoselsQuestion = nullptr;

TfrmDeletePoselsQuestion::TfrmDeletePoselsQuestion(bool offerSelection, QWidget* parent)
    : TDeleteQuestion({"Удаление населенных пунктов", "Все населенные пункты и связанные с ними объекты недвижимости",
                       "Населенные пункты, не связанные с объектами недвижимости",
                       offerSelection ? "Выделенные населенные пункты" : nullptr},
                      parent) {
    setObjectName(QStringLiteral("frmDeletePoselsQuestion"));
    // The pointer stays with the first dialog alive; a second one made meanwhile neither takes it
    // over nor clears it.
    if (!frmDeletePoselsQuestion) frmDeletePoselsQuestion = this;
}

TfrmDeletePoselsQuestion::~TfrmDeletePoselsQuestion() {
    if (frmDeletePoselsQuestion == this) frmDeletePoselsQuestion = nullptr;
}
