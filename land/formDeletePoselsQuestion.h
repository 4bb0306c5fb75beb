#pragma once

#include "common/dialogs/formDeleteQuestion.h"

// "Удаление населенных пунктов": what the settlements tab's delete-all command removes, every
// listed settlement with its plots or only those without plots.
class TfrmDeletePoselsQuestion : public TDeleteQuestion {
    Q_OBJECT
public:
    explicit TfrmDeletePoselsQuestion(QWidget* parent = nullptr);
    ~TfrmDeletePoselsQuestion() override;
};

extern TfrmDeletePoselsQuestion* frmDeletePoselsQuestion;
