#pragma once

#include <QWidget>

class QComboBox;

// A frame of one drop-down list whose items each carry a record's ID (the category and
// municipality choosers): it reports the user's choice, and Delete in the list clears it, with
// -1 for none. Setting the choice from code reports nothing.
class TIdChooser : public QWidget {
    Q_OBJECT
public:
    QComboBox* cbList = nullptr;

    // The id of the selected item, -1 when nothing is selected.
    int SelectedId() const;
    // Selects the first item with this id; none when there is no such item. Reports nothing.
    void SelectId(int id);

    void cbListSelect(int index);

protected:
    // hint: the list's hint.
    TIdChooser(const QString& hint, QWidget* parent);
    // The user chose the item with this id (-1: none).
    virtual void Fire(int id) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
