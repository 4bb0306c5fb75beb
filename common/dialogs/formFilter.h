#pragma once

#include <QDialog>
#include <QHash>
#include <QVariantList>

#include <array>

class QPushButton;
class QWidget;
class TVantDBGrid;
class TfrFilter;

// "Фильтр": up to ten conditions on the columns of a table tab's grid, joined from top to bottom
// by "И" or "ИЛИ". Closed with OK it leaves the whole condition as one bracketed term,
// FilterText, with '?' for each value and the values in FilterParams, so that a tab can add it
// with AND to the conditions of its own query and nothing the user joins with "ИЛИ" reaches rows
// outside them. The conditions stay while the dialog is used with the same grid.
class TfrmFilter : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFrameCount = 10;

    explicit TfrmFilter(QWidget* parent = nullptr);

    // Binds every frame to the columns the grid shows now (the conditions stay with the same
    // grid, on the columns it still shows). columnSql gives, for the fields whose names the tab's
    // query does not offer as they are, the SQL expression (of the tab's own) that the condition
    // tests; the other fields are tested by their names.
    void SetGrid(TVantDBGrid* grid, const QHash<QString, QString>& columnSql = {});
    // Columns from the one bound to this field on are not offered (the building program).
    void SetStopFieldName(const QString& fieldName);

    // OK when every shown frame has a column and an operator.
    void UpdateOkButton();
    // The condition of the shown frames as one bracketed term; false (with the reason shown when
    // the dialog has one) when a frame's condition cannot be built. Sets FilterText and
    // FilterParams.
    bool BuildFilterText();

    std::array<TfrFilter*, kFrameCount> Frames{};
    TfrFilter* frFilter0 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Отмена

    QString FilterText;
    QVariantList FilterParams;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QHash<QString, QString> m_columnSql;
};

extern TfrmFilter* frmFilter;
