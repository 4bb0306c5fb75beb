#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class TVantDBGrid;

// The column chooser: a list of check boxes, one per grid column offered by the tab; each item
// carries its column index (Qt::UserRole) and is checked when the column is shown.
class TfrmTableView : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTableView(QWidget* parent = nullptr);

    QListWidget* clbColumns;
    QPushButton* btSelectAll;
    QPushButton* btOk;
    QPushButton* btCancel;

    void btSelectAllClick();

    // The items the tabs add: text, column index and check mark.
    void AddColumn(const QString& text, int col, bool checked);
    // Lists grid columns from firstCol on, titled with their title on one line, checked when
    // shown (width not -1).
    void FillFromGrid(const TVantDBGrid& grid, int firstCol = 1);
    // Shows every listed column at DisplayWidth characters of "0" or hides it, by its check.
    void ApplyToGrid(TVantDBGrid& grid) const;
    bool IsChecked(int item) const;
    int ColumnOf(int item) const;

protected:
    // The dialog widens to the longest title listed, so that no title is cut.
    void showEvent(QShowEvent* event) override;
};

// Created at start-up and kept for the whole run.
extern TfrmTableView* frmTableView;
