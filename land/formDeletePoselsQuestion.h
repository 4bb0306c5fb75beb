#pragma once

#include <QDialog>

class QRadioButton;

// "Удаление населенных пунктов": what the settlements tab's delete-all command removes, every
// listed settlement with its plots or only those without plots.
class TfrmDeletePoselsQuestion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDeletePoselsQuestion(QWidget* parent = nullptr);
    ~TfrmDeletePoselsQuestion() override;

    QRadioButton* rbDelAll = nullptr;
    QRadioButton* rbDelNoLink = nullptr; // the default
};

extern TfrmDeletePoselsQuestion* frmDeletePoselsQuestion;
