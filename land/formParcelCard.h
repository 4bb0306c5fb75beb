#pragma once

#include "common/ui/CardPage.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QPushButton;

// The plot card "Карточка участка": the current plot of the plots tab on one page, read-only, as
// the tab's query gives it (in edit mode the municipality and the computed values are empty).
class TfrmParcelCard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParcelCard(QWidget* parent = nullptr);

    QPushButton* btClose = nullptr;
    QPushButton* btMapView = nullptr;

    // Fills the boxes from the current row of adsParcels; the values show flush left.
    void FormShow();
    // Gives the fields back the alignments the grid shows them with.
    void FormHide();
    void btMapViewClick();

    // The box of a field, for tests; nullptr when the card has none.
    QLineEdit* Box(const QString& fieldName) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<CardBox> m_boxes;
};

extern TfrmParcelCard* frmParcelCard;
