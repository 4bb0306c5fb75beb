#pragma once

#include "common/db/FilterCondition.h"

#include "common/grid/VantDBGrid.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;

namespace db {
class TField;
}

// One condition of the filter dialog: a column of the grid, an operator that suits the column's
// type and a value, and the connector ("И" or "ИЛИ") to the condition of the frame below.
class TfrFilter : public QFrame {
    Q_OBJECT
public:
    explicit TfrFilter(QWidget* parent = nullptr);

    QLabel* lbField = nullptr;
    QComboBox* cbFields = nullptr;
    QComboBox* cbOp = nullptr;
    QComboBox* cbData = nullptr;
    QDateEdit* dt = nullptr;
    QCheckBox* cbNext = nullptr;
    QRadioButton* rbAnd = nullptr;
    QRadioButton* rbOr = nullptr;

    QPointer<TVantDBGrid> Grid;
    TfrFilter* Next = nullptr;
    QWidget* ButtonPanel = nullptr;
    // Columns from the one bound to this field on are not offered (none when empty).
    QString StopFieldName;
    // SQL of our own for a field's column in the caller's query; the quoted field name when unset.
    std::function<QString(const db::TField& field)> ColumnSql;
    // Called after a column or operator is chosen and after "Далее:" is clicked.
    std::function<void()> OnChoice;

    // Offers the columns the grid shows now. Another grid leaves no column chosen; the grid
    // already bound keeps the chosen column while it is still offered.
    void BindGrid(TVantDBGrid* grid);
    void FillOperators();
    // The chosen field, nullptr when none.
    db::TField* Field() const;
    bool HasColumnAndOperator() const;
    // The condition of the frame; refused (with the reason, if any, for the user) when it cannot
    // be built.
    db::FilterCondition GetCondition();
    // "Далее:" is ticked and its connector is "ИЛИ".
    bool JoinsWithOr() const;
    // The last frame has no connector.
    void MakeLast();

    void cbFieldsSelect();
    void cbOpSelect();
    void cbNextClick();
};
