#pragma once

#include "common/db/Field.h"

#include "common/ui/CardPage.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QPushButton;

// "Карточка объекта недвижимости": every stored and computed value of the current object of the
// objects tab on one read-only page, as the tab's query gives it, with steps to the previous and
// the next object of the tab's list. It follows the dataset only while it is shown.
class TfrmBuildingCard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBuildingCard(QWidget* parent = nullptr);

    QPushButton* bbPrew = nullptr;
    QPushButton* bbNext = nullptr;
    QPushButton* bbClose = nullptr;
    QPushButton* btMapView = nullptr;

    // Binds the boxes to adsBuildings; its fields show flush left meanwhile.
    void FormShow();
    // Unbinds the boxes and gives the fields back their own alignments.
    void FormHide();
    void bbPrewClick();
    void bbNextClick();
    void btMapViewClick();

    // The box of a field, for tests; nullptr when the card has none.
    QLineEdit* Box(const QString& fieldName) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Shows the current row's values, or empty boxes when there is none.
    void ShowCurrent();

    std::vector<CardBox> m_boxes;
    std::vector<db::Alignment> SavedAlignments; // one per field of adsBuildings while shown
    bool m_bound = false;
};

extern TfrmBuildingCard* frmBuildingCard;
