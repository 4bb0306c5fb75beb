#pragma once

#include "common/dialogs/formDeleteQuestion.h"

// "Удаление населенных пунктов": what the settlements tab's delete-all command removes, every
// listed settlement with what stands on it or only those without, and, where the program offers
// it, the settlements ticked in the list.
class TfrmDeletePoselsQuestion : public TDeleteQuestion {
    Q_OBJECT
public:
    // offerSelection: the third choice, "Выделенные населенные пункты", with the list.
    explicit TfrmDeletePoselsQuestion(bool offerSelection, QWidget* parent = nullptr);
    ~TfrmDeletePoselsQuestion() override;
};

extern TfrmDeletePoselsQuestion* frmDeletePoselsQuestion;
