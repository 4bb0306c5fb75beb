#pragma once

#include "common/dialogs/formDeleteQuestion.h"

// "Удаление муниципальных образований": what the municipalities tab's delete-all command removes:
// every listed municipality with its settlements and their objects, only those without
// settlements (the default), or those ticked in cbMOs, the list of the listed municipalities by
// name, each carrying its ID.
class TfrmDeleteMOsQuestion : public TDeleteQuestion {
    Q_OBJECT
public:
    explicit TfrmDeleteMOsQuestion(QWidget* parent = nullptr);
    ~TfrmDeleteMOsQuestion() override;

    QListWidget* cbMOs = nullptr;
};

extern TfrmDeleteMOsQuestion* frmDeleteMOsQuestion;
