#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QListWidget;
class QPushButton;
class QRadioButton;

// What a tab's delete-all command removes: every listed row with what hangs on it, only the rows
// that nothing hangs on (the default), or, where the tab offers the choice, the rows ticked in a
// sorted check list. The tabs derive their own dialog with their texts.
class TDeleteQuestion : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        const char* caption;
        const char* all;
        const char* noLink;
        const char* select; // nullptr: no choice of single rows (no list)
    };
    // One row of the check list: its text and what identifies the row.
    struct Item {
        QString text;
        QVariant id;
    };

    TDeleteQuestion(const Texts& texts, QWidget* parent);

    QRadioButton* rbDelAll = nullptr;
    QRadioButton* rbDelNoLink = nullptr;
    QRadioButton* rbDelSelect = nullptr; // null without the list
    QListWidget* List = nullptr;         // sorted by text; disabled unless rbDelSelect is on
    QPushButton* bbSelectAll = nullptr;  // "Выделить все"
    QPushButton* BitBtn1 = nullptr;      // OK

    // The rows offered in the list, read each time the dialog is shown.
    std::function<QList<Item>()> ListItems;

    // The ids of the ticked rows.
    QList<QVariant> CheckedIds() const;

    // Any radio button: the list is enabled only for the choice of rows, and OK follows the
    // ticks there (always enabled otherwise).
    void rbDelAllClick();
    // With the choice of rows, OK is enabled exactly when a row is ticked.
    void ListClickCheck();
    void bbSelectAllClick();

protected:
    void showEvent(QShowEvent* event) override;
};
