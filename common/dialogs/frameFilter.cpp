/*
 * Drives one row of a filter: the user picks a grid column, an operator and a value, and
 * GetCondition turns the three into a database condition. BindGrid fills the column list; a pick
 * there runs cbFieldsSelect, which refits the operators and the value editor to the field's type
 * and then tells the owner through OnChoice. The field is looked up by name in the grid's data
 * source on every use, so no field pointer is kept between calls. Rows are chained through Next,
 * and unticking the check box of one row hides and resets those below it.
 */
#include "common/dialogs/frameFilter.h"

#include "common/core/TitleText.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/db/Schema.h"
#include "common/grid/VantDBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

// The position of a text is what GetCondition hands to BuildFilterCondition as the operator, so
// the order is part of the contract: "больше" is 8 for Text but 2 for Other. The three lists also
// differ in length (2, 12 and 6), which FillOperators relies on.
const QStringList& operatorTexts(db::FilterFamily family) {
    static const QStringList yesNo{QStringLiteral("равно"), QStringLiteral("не равно")};
    static const QStringList text{
        QStringLiteral("содержит"),         QStringLiteral("не содержит"),
        QStringLiteral("начинается с"),     QStringLiteral("не начинается с"),
        QStringLiteral("заканчивается на"), QStringLiteral("не заканчивается на"),
        QStringLiteral("равно"),            QStringLiteral("не равно"),
        QStringLiteral("больше"),           QStringLiteral("больше или равно"),
        QStringLiteral("меньше"),           QStringLiteral("меньше или равно")};
    static const QStringList other{QStringLiteral("равно"),  QStringLiteral("не равно"),
                                   QStringLiteral("больше"), QStringLiteral("больше или равно"),
                                   QStringLiteral("меньше"), QStringLiteral("меньше или равно")};
    switch (family) {
    case db::FilterFamily::YesNo:
        return yesNo;
    case db::FilterFamily::Text:
        return text;
    case db::FilterFamily::Other:
        break;
    }
    return other;
}

// Offered: visible columns bound to a data field of the query, the municipality's name aside.
bool offered(const TVantDBGrid& grid, int col) {
    const db::TField* field = grid.Column(col).Field.GetField();
    // A null field covers a column bound to nothing, and a width of zero is how a hidden column is
    // recognised.
    return field && grid.GetColWidth(col) > 0 && field->fieldKind() == db::FieldKind::Data &&
           field->fieldName() != QLatin1String("MOsName");
}

} // namespace

TfrFilter::TfrFilter(QWidget* parent) : QFrame(parent) {
    lbField = new QLabel(QStringLiteral("Поле:"), this);
    cbFields = new QComboBox(this);
    cbFields->setObjectName(QStringLiteral("cbFields"));
    cbFields->setMinimumWidth(260);
    cbOp = new QComboBox(this);
    cbOp->setObjectName(QStringLiteral("cbOp"));
    cbOp->setMinimumWidth(140);
    cbData = new QComboBox(this);
    cbData->setObjectName(QStringLiteral("cbData"));
    cbData->setEditable(true);
    // Pressing Enter must not add the typed text by itself; GetCondition adds it when the
    // condition is built.
    cbData->setInsertPolicy(QComboBox::NoInsert);
    cbData->setMinimumWidth(150);
    dt = new QDateEdit(QDate::currentDate(), this);
    dt->setObjectName(QStringLiteral("dt"));
    dt->setCalendarPopup(true);
    dt->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dt->setMinimumWidth(150);
    dt->hide();
    cbNext = new QCheckBox(QStringLiteral("Далее:"), this);
    cbNext->setObjectName(QStringLiteral("cbNext"));
    rbAnd = new QRadioButton(QStringLiteral("И"), this);
    rbAnd->setObjectName(QStringLiteral("rbAnd"));
    rbAnd->setChecked(true);
    rbAnd->setEnabled(false);
    rbOr = new QRadioButton(QStringLiteral("ИЛИ"), this);
    rbOr->setObjectName(QStringLiteral("rbOr"));
    rbOr->setEnabled(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lbField);
    layout->addWidget(cbFields, 2);
    layout->addWidget(cbOp, 1);
    layout->addWidget(cbData, 1);
    layout->addWidget(dt, 1);
    layout->addSpacing(8);
    layout->addWidget(cbNext);
    layout->addWidget(rbAnd);
    layout->addWidget(rbOr);
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(694);

    // Qt emits activated only for a choice by the user, so code that sets an index itself has to
    // call the matching handler to get the same effect.
    connect(cbFields, &QComboBox::activated, this, &TfrFilter::cbFieldsSelect);
    connect(cbOp, &QComboBox::activated, this, &TfrFilter::cbOpSelect);
    connect(cbNext, &QCheckBox::clicked, this, &TfrFilter::cbNextClick);
}

void TfrFilter::MakeLast() {
    cbNext->hide();
    rbAnd->hide();
    rbOr->hide();
}

void TfrFilter::BindGrid(TVantDBGrid* grid) {
    QStringList captions;
    QStringList names;
    if (grid) {
        for (int col = 0; col < grid->GetColCount(); ++col) {
            if (!offered(*grid, col)) continue;
            const db::TField* field = grid->Column(col).Field.GetField();
            if (!StopFieldName.isEmpty() && field->fieldName() == StopFieldName) break;
            const QString label = field->displayName();
            const QString group = grid->Header.GroupCaption(col);
            // A column "Ставка" under the group "Налог" is listed as "Налог. Ставка", which tells
            // apart equal captions in different groups.
            captions << OneLineTitle(group.isEmpty() ? label : group + QStringLiteral(". ") + label);
            names << field->fieldName();
        }
    }
    // Compares grid, count, captions and field names with what is already listed, so that binding
    // again with nothing changed leaves the list and its selection untouched.
    bool unchanged = grid == Grid && cbFields->count() == names.size();
    for (int i = 0; unchanged && i < names.size(); ++i)
        unchanged = cbFields->itemText(i) == captions[i] && cbFields->itemData(i).toString() == names[i];
    if (unchanged) return;
    // The same grid with other columns shown (a tab's mode shows or hides its computed columns)
    // keeps the chosen column while it is still offered.
    const QString chosen = grid == Grid && cbFields->currentIndex() >= 0 ? cbFields->currentData().toString() : QString();
    // Set only after the old value has been compared above; assigning it earlier would make every
    // grid look like the one already bound.
    Grid = grid;
    const QSignalBlocker blocker(cbFields);
    cbFields->clear();
    for (int i = 0; i < captions.size(); ++i)
        cbFields->addItem(captions[i], names[i]);
    // indexOf gives -1 when the chosen column is no longer offered, which is also the index for no
    // choice. The operator list is not refreshed here.
    cbFields->setCurrentIndex(chosen.isEmpty() ? -1 : names.indexOf(chosen));
}

db::TField* TfrFilter::Field() const {
    // Grid is a QPointer and turns null when the grid is destroyed, so a frame that outlives its
    // grid simply has no field.
    if (!Grid || cbFields->currentIndex() < 0) return nullptr;
    const db::TDataSet* ds = Grid->GetDataSource();
    return ds ? ds->findField(cbFields->currentData().toString()) : nullptr;
}

bool TfrFilter::HasColumnAndOperator() const {
    return Field() && cbOp->currentIndex() >= 0;
}

void TfrFilter::FillOperators() {
    const db::TField* field = Field();
    if (!field) {
        cbOp->clear();
        return;
    }
    const QStringList& texts = operatorTexts(db::FilterFamilyOf(field->dataType()));
    // The same family keeps the operator chosen before.
    if (cbOp->count() == texts.size()) return;
    const QSignalBlocker blocker(cbOp);
    cbOp->clear();
    cbOp->addItems(texts);
    // Adding items to an empty combo box selects the first one. Resetting to -1 keeps
    // HasColumnAndOperator false until the user picks an operator.
    cbOp->setCurrentIndex(-1);
}

void TfrFilter::cbFieldsSelect() {
    // Runs before OnChoice so that the owner, when told, already sees the operators that fit the
    // new field.
    FillOperators();
    const db::TField* field = Field();
    const bool date = field && field->dataType() == db::FieldType::DateTime;
    dt->setVisible(date);
    cbData->setVisible(!date);
    if (field && field->dataType() == db::FieldType::Boolean) {
        cbData->clear();
        cbData->addItems({QStringLiteral("Нет"), QStringLiteral("Да")});
    }
    if (OnChoice) OnChoice();
}

void TfrFilter::cbOpSelect() {
    if (OnChoice) OnChoice();
}

void TfrFilter::cbNextClick() {
    const bool ticked = cbNext->isChecked();
    rbAnd->setEnabled(ticked);
    rbOr->setEnabled(ticked);
    if (!ticked) {
        // Walks the whole chain, since hidden frames must not stay ticked: JoinsWithOr looks at
        // the check box and not at visibility. The handler is tied to clicked, which setChecked
        // does not emit, so it is not entered again for each frame.
        for (TfrFilter* below = Next; below; below = below->Next) {
            below->hide();
            below->cbNext->setChecked(false);
            below->rbAnd->setEnabled(false);
            below->rbOr->setEnabled(false);
        }
    } else if (Next) {
        // Ticking opens just the next frame and starts the connector at "И"; the frames after it
        // wait for their own tick.
        Next->show();
        rbAnd->setChecked(true);
    }
    // The button panel follows the last shown frame as the dialog fits its content.
    if (window()) window()->adjustSize();
    if (OnChoice) OnChoice();
}

bool TfrFilter::JoinsWithOr() const {
    return cbNext->isChecked() && rbOr->isChecked();
}

db::FilterCondition TfrFilter::GetCondition() {
    const QString value = cbData->currentText();
    // Remembers a newly typed value in the drop-down. The match is exact and case-sensitive, so
    // "Abc" and "abc" become two items. This happens before the field is checked, so the value is
    // kept even if no condition results.
    if (!value.isEmpty() && cbData->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        const QSignalBlocker blocker(cbData);
        cbData->addItem(value);
        cbData->setEditText(value);
    }
    const db::TField* field = Field();
    if (!field || cbOp->currentIndex() < 0) return {};
    const QString column = ColumnSql ? ColumnSql(*field) : db::quoteIdentifier(field->fieldName());
    // Both the text and the date are passed whichever editor is visible, along with the data type
    // that tells which kind of value applies.
    return db::BuildFilterCondition(field->dataType(), column, cbOp->currentIndex(), value, dt->date());
}
