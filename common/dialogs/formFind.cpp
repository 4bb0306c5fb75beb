/*
 * Finds records by the contents of one grid column and, where the tab allows writing, replaces
 * those contents in the database. The chosen column's TReplaceColumn entry decides which controls
 * are shown, how a cell is compared and how a new value is made. A button click first posts the
 * grid's pending edit, then runs under RunState, which locks the controls while the loops let
 * events through. Because events run, the grid, its data set or the dialog may change in the
 * middle of a search, and the loops check for that. Replacements go to the database by key, past
 * the data set, which is then queried again.
 */
#include "common/dialogs/formFind.h"

#include "common/core/CadastralNo.h"
#include "common/core/Plural.h"
#include "common/core/TextMatch.h"
#include "common/core/TitleText.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/EditFormatRefusal.h"
#include "common/db/Field.h"
#include "common/dialogs/ThreadReplace.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppEvents.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

TfrmFind* frmFind = nullptr;

namespace {

const QString kFindTab = QStringLiteral("          Поиск          ");
const QString kReplaceTab = QStringLiteral("          Замена          ");
const QString kNotFound = QStringLiteral("Поиск закончен! Соответствие не обнаружено.");
const QString kStopped = QStringLiteral("Поиск прерван!");
const QString kNotPicked = QStringLiteral("Не выбрано значение для замены.");

// The values are the item positions in cbWatch, whose current index is compared with them
// directly.
enum Direction { All = 0, Down = 1, Up = 2 };

// Records tested between two looks at the user's input (and at the progress bar).
constexpr int kRecordsPerPump = 256;

void refuse(const QString& reason) {
    AppMessageBox(reason, AppMsg::Error);
}

// The caption of a column in the list: its label on one line without the hyphenation of long
// labels.
QString columnCaption(const db::TField& field) {
    // The display name is the grid's label, so the list shows the names the user sees in the
    // grid's title.
    return OneLineTitle(field.displayName());
}

QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// While a run goes on every control but the cancel button is off; with the stop button that
// button says "Остановить" and stops the run.
class TfrmFind::RunState {
public:
    explicit RunState(TfrmFind& form) : m_form(form) {
        form.m_running = true;
        // Each run starts with the stop request cleared; a caller with two runs in a row must keep
        // the result of the first itself.
        form.m_stopRequested = false;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form.TabControl, form.cbWhere, form.cbFind, form.edPickListFind, form.btPickListFind, form.cbReplace,
                 form.edPickListReplace, form.btPickListReplace, form.cbCompare, form.cbWatch, form.cbCaseSens,
                 form.btFind, form.btReplace, form.btReplaceAll}) {
            // Only controls that were on are noted, so the end of the run does not enable one that
            // was off before it.
            if (!w->isEnabled()) continue;
            w->setEnabled(false);
            m_disabled.push_back(w);
        }
        if (form.m_runStop == RunStop::ByButton) form.btCancel->setText(QStringLiteral("Остановить"));
    }
    // Working in the destructor gives the controls back on an early return and on an exception
    // too.
    ~RunState() {
        for (QWidget* w : m_disabled)
            w->setEnabled(true);
        m_form.btCancel->setText(QStringLiteral("Отмена"));
        m_form.m_running = false;
    }
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

private:
    TfrmFind& m_form;
    std::vector<QWidget*> m_disabled;
};

// A box is the main window's, and the window system hands the activation to the main window when
// it closes, where the keys the user goes on typing would be lost or land in the grid. A click of
// the dialog's buttons leaves the dialog active, its focus where the click left it, whatever it
// showed meanwhile; but a pending edit of the grid that could not be posted keeps the grid's
// window, where it is to be mended.
class TfrmFind::KeepActive {
public:
    // The focus is noted before a RunState disables the clicked button, which would move it. This
    // object has to be created first and so outlives the run: by the time it restores the focus,
    // the button is enabled again.
    explicit KeepActive(TfrmFind& form) : m_form(form), m_focus(QApplication::focusWidget()) {}
    void LeaveToTheGrid() { m_keep = false; }
    ~KeepActive() {
        // A dialog the user closed meanwhile is not brought back to the front.
        if (!m_keep || !m_form.isVisible()) return;
        m_form.activateWindow();
        // The pointer turns null if the widget was deleted meanwhile, and a widget outside the
        // dialog or hidden by now is passed over.
        if (m_focus && m_form.isAncestorOf(m_focus) && m_focus->isVisible()) m_focus->setFocus();
    }
    KeepActive(const KeepActive&) = delete;
    KeepActive& operator=(const KeepActive&) = delete;

private:
    TfrmFind& m_form;
    QPointer<QWidget> m_focus;
    bool m_keep = true;
};

// Field names are compared without regard to case, and the first entry with the name wins.
const TReplaceColumn* TReplaceTarget::Find(const QString& fieldName) const {
    for (const TReplaceColumn& column : columns)
        if (column.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return &column;
    return nullptr;
}

// --- creation --------------------------------------------------------------------------------

TfrmFind::TfrmFind(QWidget* parent, RunStop stop) : QDialog(parent), m_runStop(stop) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Поиск и замена"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);

    TabControl = new QTabBar(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    // The replace tab is not added here; showReplaceTab adds and removes it as the right to write
    // comes and goes.
    TabControl->addTab(kFindTab);

    cbWhere = new QComboBox(this);
    cbWhere->setObjectName(QStringLiteral("cbWhere"));
    cbFind = new QComboBox(this);
    cbFind->setObjectName(QStringLiteral("cbFind"));
    cbFind->setEditable(true);
    // The combo box does not add typed texts itself; GetFindText keeps the history.
    cbFind->setInsertPolicy(QComboBox::NoInsert);
    edPickListFind = new QLineEdit(this);
    edPickListFind->setObjectName(QStringLiteral("edPickListFind"));
    btPickListFind = new QToolButton(this);
    btPickListFind->setObjectName(QStringLiteral("btPickListFind"));
    btPickListFind->setText(QStringLiteral("..."));
    lbReplace = new QLabel(QStringLiteral("На что менять"), this);
    cbReplace = new QComboBox(this);
    cbReplace->setObjectName(QStringLiteral("cbReplace"));
    cbReplace->setEditable(true);
    cbReplace->setInsertPolicy(QComboBox::NoInsert);
    edPickListReplace = new QLineEdit(this);
    edPickListReplace->setObjectName(QStringLiteral("edPickListReplace"));
    edPickListReplace->setReadOnly(true);
    btPickListReplace = new QToolButton(this);
    btPickListReplace->setObjectName(QStringLiteral("btPickListReplace"));
    btPickListReplace->setText(QStringLiteral("..."));
    lbCompare = new QLabel(QStringLiteral("Совпадение"), this);
    cbCompare = new QComboBox(this);
    cbCompare->setObjectName(QStringLiteral("cbCompare"));
    // matchMode casts the item's index to TextMatchMode, so the order here has to follow that
    // enum.
    cbCompare->addItems({QStringLiteral("С любой частью поля"), QStringLiteral("Поля целиком"),
                         QStringLiteral("С начала поля")});
    cbWatch = new QComboBox(this);
    cbWatch->setObjectName(QStringLiteral("cbWatch"));
    // The order has to follow the Direction enum.
    cbWatch->addItems({QStringLiteral("Все"), QStringLiteral("Вниз"), QStringLiteral("Вверх")});
    cbCaseSens = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    cbCaseSens->setObjectName(QStringLiteral("cbCaseSens"));
    btFind = new QPushButton(QStringLiteral("Найти далее"), this);
    btFind->setObjectName(QStringLiteral("btFind"));
    btFind->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btReplace = new QPushButton(QStringLiteral("Заменить"), this);
    btReplace->setObjectName(QStringLiteral("btReplace"));
    btReplaceAll = new QPushButton(QStringLiteral("Заменить все"), this);
    btReplaceAll->setObjectName(QStringLiteral("btReplaceAll"));
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    pb->setMaximumHeight(12);

    auto* findRow = new QHBoxLayout;
    findRow->setSpacing(0);
    findRow->addWidget(cbFind, 1);
    findRow->addWidget(edPickListFind, 1);
    findRow->addWidget(btPickListFind);
    auto* replaceRow = new QHBoxLayout;
    replaceRow->setSpacing(0);
    replaceRow->addWidget(cbReplace, 1);
    replaceRow->addWidget(edPickListReplace, 1);
    replaceRow->addWidget(btPickListReplace);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Поиск в"), this), 0, 0);
    fields->addWidget(cbWhere, 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Что искать"), this), 1, 0);
    fields->addLayout(findRow, 1, 1, 1, 3);
    fields->addWidget(lbReplace, 2, 0);
    fields->addLayout(replaceRow, 2, 1, 1, 3);
    fields->addWidget(lbCompare, 3, 0);
    fields->addWidget(cbCompare, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("Просмотр"), this), 3, 2);
    fields->addWidget(cbWatch, 3, 3);
    fields->addWidget(cbCaseSens, 4, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {btFind, btCancel, btReplace, btReplaceAll}) {
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(btReplaceAll->text()) + 24);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* body = new QHBoxLayout;
    body->addLayout(fields, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabControl);
    layout->addLayout(body);
    layout->addWidget(pb);
    resize(557, 206);

    connect(TabControl, &QTabBar::currentChanged, this, [this] { TabControlChange(); });
    // The activated signal comes from the user's choice alone, so refilling the list in code does
    // not call this again.
    connect(cbWhere, &QComboBox::activated, this, [this] { TabControlChange(); });
    for (QComboBox* box : {cbFind, cbReplace}) {
        // Any change of what is searched or how goes to cbFindChange, which makes the next search
        // start afresh.
        connect(box, &QComboBox::editTextChanged, this, [this] { cbFindChange(); });
        // A list of choices is not typed in: its pick is the change.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { cbFindChange(); });
    }
    for (QComboBox* box : {cbCompare, cbWatch})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { cbFindChange(); });
    connect(cbCaseSens, &QCheckBox::toggled, this, [this] { cbFindChange(); });
    for (QLineEdit* edit : {edPickListFind, edPickListReplace})
        connect(edit, &QLineEdit::textChanged, this, [this] { cbFindChange(); });
    connect(btFind, &QPushButton::clicked, this, &TfrmFind::btFindClick);
    connect(btCancel, &QPushButton::clicked, this, &TfrmFind::btCancelClick);
    connect(btReplace, &QPushButton::clicked, this, &TfrmFind::btReplaceClick);
    connect(btReplaceAll, &QPushButton::clicked, this, &TfrmFind::btReplaceAllClick);
    connect(btPickListFind, &QToolButton::clicked, this, [this] { btPickListReplaceClick(true); });
    connect(btPickListReplace, &QToolButton::clicked, this, [this] { btPickListReplaceClick(false); });

    TabControl->setCurrentIndex(0);
    // The tab was added before its signal was connected and setCurrentIndex(0) changes nothing, so
    // the first layout of the controls has to be asked for.
    TabControlChange();
    cbCompare->setCurrentIndex(0);
    cbWatch->setCurrentIndex(0);
}

// The items of cbWhere carry column numbers of the grid they were made from, so another grid
// empties the list. With the same grid the chosen column is kept by its caption. A hidden dialog
// is brought up to date when it is next shown.
void TfrmFind::SetGrid(TVantDBGrid* grid, TReplaceTarget target) {
    if (grid != m_grid) {
        m_grid = grid;
        cbWhere->clear();
    }
    m_target = std::move(target);
    if (isVisible()) {
        showReplaceTab(mayWrite());
        TabControlChange();
    }
}

void TfrmFind::LeaveProject() {
    // A run ends, silently, as soon as the dialog is hidden.
    hide();
    // The grid is let go before the replace tab is removed: the removal can call TabControlChange,
    // which then finds no grid and leaves the column list empty.
    m_grid = nullptr;
    m_target = {};
    cbWhere->clear();
    showReplaceTab(false);
}

void TfrmFind::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    // The right to write may have changed since the last showing, so the tabs are settled before
    // the controls that depend on them.
    showReplaceTab(mayWrite());
    TabControlChange();
}

void TfrmFind::closeEvent(QCloseEvent* event) {
    // With the stop button a run is ended by it, never by closing.
    if (m_running && m_runStop == RunStop::ByButton) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmFind::reject() {
    // The Escape key comes here without a close event, so the rule that only the button stops a
    // run is kept here as well.
    if (m_running && m_runStop == RunStop::ByButton) return;
    QDialog::reject();
}

void TfrmFind::showReplaceTab(bool shown) {
    if (shown && TabControl->count() == 1) TabControl->addTab(kReplaceTab);
    // If the replace tab is the current one, the tab bar falls back to the search tab and its
    // signal hides the replace controls.
    if (!shown && TabControl->count() > 1) TabControl->removeTab(1);
}

bool TfrmFind::ReplaceTabShown() const {
    return TabControl->currentIndex() == 1;
}

bool TfrmFind::mayWrite() const {
    if (m_target.table.isEmpty() || !m_grid) return false;
    // A target without a mayWrite callback may be written whenever it names a table.
    return !m_target.mayWrite || m_target.mayWrite();
}

// --- the chosen column -----------------------------------------------------------------------

db::TDataSet* TfrmFind::dataSet() const {
    return m_grid ? m_grid->GetDataSource() : nullptr;
}

int TfrmFind::chosenColumnIndex() const {
    if (!m_grid || cbWhere->currentIndex() < 0) return -1;
    const int col = cbWhere->currentData().toInt();
    // The number was stored when the list was filled; the grid may have fewer columns by now, so
    // it is checked against the present count.
    return col >= 0 && col < m_grid->GetColCount() ? col : -1;
}

TVantDataColumn* TfrmFind::chosenColumn() const {
    const int col = chosenColumnIndex();
    return col < 0 ? nullptr : &m_grid->Column(col);
}

db::TField* TfrmFind::chosenField() const {
    TVantDataColumn* column = chosenColumn();
    return column ? column->Field.GetField() : nullptr;
}

const TReplaceColumn* TfrmFind::chosenEntry() const {
    const db::TField* field = chosenField();
    // The entry is looked up by the field's full name. A column without one can still be searched,
    // but not replaced.
    return field ? m_target.Find(field->fullName()) : nullptr;
}

bool TfrmFind::chosenIsPicked() const {
    const TReplaceColumn* entry = chosenEntry();
    return entry && entry->kind == TReplaceKind::Picked;
}

// The text has to be equal to the letter; of two choices with the same text the first is taken.
const TReplaceChoice* TfrmFind::choiceByText(const QString& text) const {
    const TReplaceColumn* entry = chosenEntry();
    if (!entry || entry->kind != TReplaceKind::Choice) return nullptr;
    for (const TReplaceChoice& choice : entry->choices)
        if (choice.text == text) return &choice;
    return nullptr;
}

// --- the controls ----------------------------------------------------------------------------

void TfrmFind::FillWhereList() {
    if (!m_grid) return;
    // The choice is remembered by its caption, since its position differs between the tabs: the
    // replace tab leaves out the columns it cannot write.
    const QString remembered = cbWhere->currentText();
    const QSignalBlocker blocker(cbWhere);
    cbWhere->clear();
    const bool replacing = ReplaceTabShown();
    for (int col = 0; col < m_grid->GetColCount(); ++col) {
        const db::TField* field = m_grid->Column(col).Field.GetField();
        // Columns without a field or with no width, which the user does not see, are not offered.
        if (!field || m_grid->GetColWidth(col) <= 0) continue;
        if (field->fullName() == QLatin1String("No")) continue;
        // Only the columns the target can write are offered for a replacement.
        if (replacing) {
            const TReplaceColumn* entry = m_target.Find(field->fullName());
            if (!entry || entry->column.isEmpty()) continue;
        }
        cbWhere->addItem(columnCaption(*field), col);
    }
    if (cbWhere->count() == 0) {
        btFind->setEnabled(false);
        return;
    }
    // A caption that is no longer offered falls back to the first column.
    const int at = cbWhere->findText(remembered);
    cbWhere->setCurrentIndex(at >= 0 ? at : 0);
    m_findPick.reset();
    m_replacePick.reset();
    if (TVantDataColumn* column = chosenColumn(); column && column->PickList) {
        // The column's list is read afresh, as the grid reads it for its editor.
        const int current = m_grid->Col();
        // The list is filled for the grid's current column, so the grid stands on the chosen one
        // for a moment and then goes back. cellTakes later checks the typed replacement against
        // this list.
        m_grid->SetCol(chosenColumnIndex());
        m_grid->FillPickList();
        m_grid->SetCol(current);
    }
    edPickListFind->clear();
    edPickListReplace->clear();
}

// Lays out the controls for the current tab and column. The column list comes first because
// everything after it depends on the chosen column's entry. It ends in cbFindChange, so a change
// of tab or column also restarts the search.
void TfrmFind::TabControlChange() {
    FillWhereList();
    const bool replacing = ReplaceTabShown();
    lbReplace->setVisible(replacing);
    btReplace->setVisible(replacing);
    btReplaceAll->setVisible(replacing);

    // All input controls are hidden first; the steps below show the set that the column's kind
    // needs, so nothing is left over from the previous column.
    for (QWidget* w : std::initializer_list<QWidget*>{cbFind, cbReplace, edPickListFind, edPickListReplace,
                                                      btPickListFind, btPickListReplace})
        w->setVisible(false);
    m_findPick.reset();
    m_replacePick.reset();
    edPickListFind->clear();
    edPickListReplace->clear();

    if (chosenIsPicked()) {
        const TReplaceColumn* entry = chosenEntry();
        const bool pickedFind = bool(entry->pickFind);
        edPickListFind->setVisible(true);
        // With a picker for the search the field only shows what was picked; without one the user
        // types into it.
        edPickListFind->setReadOnly(pickedFind);
        btPickListFind->setVisible(pickedFind);
        if (replacing) {
            edPickListReplace->setVisible(true);
            btPickListReplace->setVisible(true);
        }
    }
    showChoices(chosenEntry() && chosenEntry()->kind == TReplaceKind::Choice ? chosenEntry() : nullptr);
    // isHidden holds before the dialog is first shown as well, when isVisible would be false for
    // all the controls.
    const bool typed = edPickListFind->isHidden();
    cbFind->setVisible(typed);
    cbReplace->setVisible(typed && replacing);
    // Hiding the comparison controls also changes the search: matchMode and caseSensitive take a
    // hidden control to mean the whole field and an exact case.
    lbCompare->setVisible(typed);
    cbCompare->setVisible(typed);
    cbCaseSens->setVisible(typed);
    cbFindChange();
}

// Switches both combo boxes between typed text with a history and a fixed list of choices. A null
// entry brings the typed form back.
void TfrmFind::showChoices(const TReplaceColumn* entry) {
    // Clearing and refilling would otherwise call cbFindChange at each step; TabControlChange
    // calls it once at the end.
    const QSignalBlocker findBlocker(cbFind);
    const QSignalBlocker replaceBlocker(cbReplace);
    if (entry) {
        // Going from one column of choices to another must not save the first column's choices as
        // the typed history.
        if (!m_showingChoices) {
            m_savedFindItems = itemsOf(cbFind);
            m_savedReplaceItems = itemsOf(cbReplace);
        }
        m_showingChoices = true;
        for (QComboBox* box : {cbFind, cbReplace}) {
            box->clear();
            box->setEditable(false);
            for (const TReplaceChoice& choice : entry->choices)
                box->addItem(choice.text);
            // Nothing is picked at first. An empty search on such a column looks for empty cells.
            box->setCurrentIndex(-1);
        }
        return;
    }
    if (!m_showingChoices) return;
    m_showingChoices = false;
    // The pairs hold pointers, so clearing items below empties the saved lists themselves.
    for (auto [box, items] : {std::pair{cbFind, &m_savedFindItems}, std::pair{cbReplace, &m_savedReplaceItems}}) {
        box->clear();
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(*items);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        items->clear();
    }
}

// Puts the search back to its start and sets the buttons. Replacing needs a column and at least
// one of the two texts: an empty replacement is allowed with a search text, and an empty search
// text with a replacement. Spaces alone count as empty.
void TfrmFind::cbFindChange() {
    Restart = true;
    m_testCurrentFirst = false;
    const bool chosen = chosenColumnIndex() >= 0;
    bool canReplace = false;
    if (chosen && !cbFind->isHidden() && !cbReplace->isHidden())
        canReplace = !cbFind->currentText().trimmed().isEmpty() || !cbReplace->currentText().trimmed().isEmpty();
    if (chosen && !edPickListFind->isHidden() && !edPickListReplace->isHidden())
        canReplace =
            !edPickListFind->text().trimmed().isEmpty() || !edPickListReplace->text().trimmed().isEmpty();
    btReplace->setEnabled(canReplace);
    btReplaceAll->setEnabled(canReplace);
    btFind->setEnabled(chosen);
}

// Reading the text also adds it to the history if it is new. Case counts there, so "Дом" and "дом"
// become two items.
QString TfrmFind::GetFindText() {
    if (!cbFind->isHidden()) {
        const QString text = cbFind->currentText();
        if (!text.isEmpty() && cbFind->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            // The history grows without starting the search afresh.
            const QSignalBlocker blocker(cbFind);
            cbFind->addItem(text);
            // Adding an item may change the current one, so the typed text is put back.
            cbFind->setEditText(text);
        }
        return text;
    }
    // After a pick its own text is searched for; in a field without a picker, what the user typed.
    if (!edPickListFind->isHidden()) return m_findPick ? m_findPick->text : edPickListFind->text();
    return QString();
}

void TfrmFind::btPickListReplaceClick(bool forFind) {
    const TReplaceColumn* entry = chosenEntry();
    if (!entry) return;
    const TFindPicker& picker = forFind ? entry->pickFind : entry->pickReplace;
    if (!picker) return;
    // An empty result means that nothing was picked; the earlier pick and its text then stay.
    const std::optional<TFindPick> picked = picker();
    if (!picked) return;
    (forFind ? m_findPick : m_replacePick) = picked;
    (forFind ? edPickListFind : edPickListReplace)->setText(picked->text);
}

// --- searching -------------------------------------------------------------------------------

TextMatchMode TfrmFind::matchMode() const {
    // A picked value is compared whole.
    return cbCompare->isHidden() ? TextMatchMode::WholeField : TextMatchMode(cbCompare->currentIndex());
}

bool TfrmFind::caseSensitive() const {
    return cbCaseSens->isHidden() || cbCaseSens->isChecked();
}

// The field a run reads in each record and how it compares it: the chosen column's shown text
// with the searched text, or, for a listed column, the stored value with the listed one.
struct TfrmFind::SearchTest {
    const db::TField* field = nullptr;
    bool byValue = false;
    QVariant value; // byValue: the value looked for (null: an empty cell)
    QString find;
    TextMatchMode mode = TextMatchMode::AnyPart;
    bool sensitive = false;

    bool matchesValue(const QVariant& cell) const {
        // An empty value matches only empty cells, and an empty cell matches nothing but an empty
        // value.
        return value.isNull() ? cell.isNull() : !cell.isNull() && cell == value;
    }
    bool matchesText(const QString& shown) const { return TextMatches(shown, find, mode, sensitive); }
};

// Fixes what a run compares before it starts. A column of choices is compared by its stored value:
// if the choice "Да" stands for 1, the cells of the stored column are compared with 1. An empty
// search text becomes a null value. If the stored column is not in the data set, the shown text is
// compared instead.
TfrmFind::SearchTest TfrmFind::searchTest() {
    SearchTest test;
    db::TDataSet* ds = dataSet();
    test.field = chosenField();
    // The result then has no usable test; callers check the data set and the field before running
    // it.
    if (!ds || !test.field) return test;
    test.find = GetFindText();
    const TReplaceColumn* entry = chosenEntry();
    const TReplaceChoice* choice = choiceByText(test.find);
    const db::TField* stored = entry && entry->kind == TReplaceKind::Choice ? ds->findField(entry->column) : nullptr;
    if (stored && (choice || test.find.isEmpty())) {
        test.field = stored;
        test.byValue = true;
        test.value = choice ? choice->value : QVariant();
    }
    test.mode = matchMode();
    test.sensitive = caseSensitive();
    return test;
}

// The returned function keeps its own copy of the test, but the data set only as a pointer. It may
// be used only while that data set is in place, so loops that let events run call runEnded before
// going on with it.
std::function<bool(int row)> TfrmFind::rowMatcher() {
    db::TDataSet* ds = dataSet();
    const SearchTest test = searchTest();
    if (!ds || !test.field) return [](int) { return false; };
    const int index = test.field->index();
    if (test.byValue) return [ds, index, test](int row) { return test.matchesValue(ds->fieldValueAt(row, index)); };
    return [ds, index, test](int row) { return test.matchesText(ds->displayTextAt(row, index)); };
}

// The shown text comes from the chosen column even when the test reads the stored one. Without a
// key field the key keeps its default, and typedValueFor refuses to replace.
TfrmFind::MatchedRecord TfrmFind::recordAt(int row) const {
    db::TDataSet* ds = dataSet();
    const db::TField* field = chosenField();
    const db::TField* keyField = ds ? ds->findField(m_target.keyField) : nullptr;
    MatchedRecord record;
    record.row = row;
    if (keyField) record.key = ds->fieldValueAt(row, keyField->index()).toLongLong();
    if (field) record.shown = ds->displayTextAt(row, field->index());
    return record;
}

bool TfrmFind::RecordMatches(int row) {
    db::TDataSet* ds = dataSet();
    // Rows count from 0 here, while the data set's recNo counts from 1, with 0 or less giving no
    // row.
    if (!ds || row < 0 || row >= ds->recordCount()) return false;
    return rowMatcher()(row);
}

// The data set pointer is compared before it is used, so one that has been exchanged is not
// touched. A changed record count ends the run too, since the row numbers no longer fit.
bool TfrmFind::runEnded(const db::TDataSet* ds, int count) const {
    // Closing the dialog, its stop button, or the tab reloading its data meanwhile.
    return m_stopRequested || !isVisible() || dataSet() != ds || !ds->active() || ds->recordCount() != count;
}

// Returns the first matching row in the search direction, or -1 both for no match and for an ended
// run. reportNotFound tells these apart by the stop request and the dialog's visibility.
int TfrmFind::findFrom(int first) {
    db::TDataSet* ds = dataSet();
    if (!ds || !chosenField()) return -1;
    const int count = ds->recordCount();
    const int step = cbWatch->currentIndex() == Up ? -1 : 1;
    const std::function<bool(int)> matches = rowMatcher();
    int tested = 0;
    for (int row = first; row >= 0 && row < count; row += step) {
        // Events are handled before rows 0, 256, 512 and so on of those tested, so a stop is
        // noticed even before the first test.
        if (tested++ % kRecordsPerPump == 0) {
            pb->setValue(row);
            QApplication::processEvents();
            if (runEnded(ds, count)) return -1;
        }
        if (matches(row)) return row;
    }
    return -1;
}

// Collects the matches from first to the end of the direction, in search order, without moving the
// grid. Returns false if the run was ended, with the matches found up to then left in matched.
bool TfrmFind::gatherMatches(int first, std::vector<MatchedRecord>& matched) {
    db::TDataSet* ds = dataSet();
    const SearchTest test = searchTest();
    if (!ds || !test.field) return true;
    const int count = ds->recordCount();
    const int step = cbWatch->currentIndex() == Up ? -1 : 1;
    const int index = test.field->index();
    const auto inRange = [&](int row) { return step > 0 ? row >= first : row <= first; };
    pb->setRange(0, count);
    int visited = 0;
    // Looks at the user's input now and then; false when the run was ended meanwhile.
    const auto goOn = [&] {
        if (visited++ % kRecordsPerPump != 0) return true;
        pb->setValue(visited);
        QApplication::processEvents();
        return !runEnded(ds, count);
    };
    const db::TField* keyField = ds->findField(m_target.keyField);
    // The quick way needs a stored column and the target's key as the data set's own key, because
    // forEachValue hands over that key and the replacement is written by it.
    const bool columnAlone = test.field->fieldKind() == db::FieldKind::Data && keyField &&
                             ds->keyField().compare(keyField->fieldName(), Qt::CaseInsensitive) == 0;
    if (!columnAlone) {
        // A computed or looked-up column shows what its whole row gives.
        const std::function<bool(int)> matches = rowMatcher();
        for (int row = first; row >= 0 && row < count; row += step) {
            if (!goOn()) return false;
            if (matches(row)) matched.push_back(recordAt(row));
        }
        return true;
    }
    // The column alone, read in the table's order: the records passed are noted, so that after a
    // stop only the matches before the first record not yet passed are kept, as a search in the
    // grid's order would have found them.
    std::vector<bool> passed(size_t(count), false);
    bool ended = false;
    ds->forEachValue(index, [&](int row, qint64 key, const QVariant& value) {
        if (!goOn()) {
            ended = true;
            return false;
        }
        // Rows outside the range are marked as well, since the values arrive in the table's order
        // and not in the grid's.
        passed[size_t(row)] = true;
        if (!inRange(row)) return true;
        if (test.byValue) {
            // The shown text can stay empty: values are compared only for columns of choices,
            // whose replacement does not use the old text.
            if (test.matchesValue(value)) matched.push_back({row, key, QString()});
        } else if (QString shown = ds->displayTextFor(row, index, value); test.matchesText(shown)) {
            matched.push_back({row, key, std::move(shown)});
        }
        return true;
    });
    const auto before = [step](const MatchedRecord& a, const MatchedRecord& b) { return step > 0 ? a.row < b.row : a.row > b.row; };
    // Back into search order: rising rows, or falling ones for an upward search.
    std::sort(matched.begin(), matched.end(), before);
    if (!ended) return true;
    // After a stop, with first 0, rows 0, 1, 2 and 4 passed and matches in rows 1 and 4, the first
    // gap is row 3: the match in row 1 is kept and that in row 4 dropped.
    int notPassed = first;
    while (notPassed >= 0 && notPassed < count && passed[size_t(notPassed)])
        notPassed += step;
    const auto notBefore = [&](const MatchedRecord& m) { return step > 0 ? m.row >= notPassed : m.row <= notPassed; };
    matched.erase(std::find_if(matched.begin(), matched.end(), notBefore), matched.end());
    return false;
}

// Moves the grid to the next match and returns whether there was one. The flags Restart and
// m_testCurrentFirst decide where it begins and are used up by the call.
bool TfrmFind::FindNext() {
    db::TDataSet* ds = dataSet();
    const int col = chosenColumnIndex();
    if (!ds || !ds->active() || col < 0) return false;
    const int count = ds->recordCount();
    // recNo counts from 1; with no current record the search begins at row 0.
    const int current = std::max(ds->recNo() - 1, 0);
    pb->setRange(0, count);
    pb->setValue(current);
    m_grid->SetCol(col);

    const int step = cbWatch->currentIndex() == Up ? -1 : 1;
    // On record 5, which is row 4, a continued search begins at row 5, or at row 3 going up. A
    // fresh one begins at row 0 for "Все" and at row 4 for the other directions, so the current
    // record is tested too.
    int first = current + step;
    if (Restart && cbWatch->currentIndex() == All)
        first = 0;
    else if (Restart || m_testCurrentFirst)
        first = current;
    // Cleared before the search, so that the next click goes on from the record found now.
    Restart = false;
    m_testCurrentFirst = false;

    const int found = findFrom(first);
    // Events ran during the search, so the grid or its data set may be gone, and the found row
    // would then mean nothing.
    if (found < 0 || !m_grid || dataSet() != ds) return false;
    pb->setValue(found);
    // A record matched, whether or not the grid can go there: an edit begun in the grid while the
    // search ran is posted by the move, and a refusal of it is told by its rule, not as nothing found.
    m_grid->RunShowingMessage([&] { ds->setRecNo(found + 1); });
    return true;
}

// A dialog that was closed during the search, with no stop asked for, gets no message.
void TfrmFind::reportNotFound() {
    if (m_stopRequested)
        AppMessageBox(kStopped, AppMsg::Information);
    else if (isVisible())
        AppMessageBox(kNotFound, AppMsg::Information);
}

void TfrmFind::btFindClick() {
    // Events run during a search, so a second call could arrive inside the first one.
    if (m_running) return;
    KeepActive active(*this);
    // The edit is posted first, so that the search's move finds nothing to post: a move's own post
    // is no answer of the search.
    if (!postPendingEdit(active)) return;
    bool found = false;
    {
        // The run ends with this block, before the message, so the controls are on again while the
        // box is shown.
        const RunState run(*this);
        found = FindNext();
    }
    if (!found) reportNotFound();
}

void TfrmFind::btCancelClick() {
    // The button only asks for the stop, and the loop notices it at its next look at the events.
    // In the other mode closing the dialog ends the run, because runEnded finds it hidden.
    if (m_running && m_runStop == RunStop::ByButton)
        m_stopRequested = true;
    else
        close();
}

// --- replacing -------------------------------------------------------------------------------

bool TfrmFind::postPendingEdit(KeepActive& active) {
    db::TDataSet* ds = dataSet();
    if (!ds) return true;
    // The record the run stands on (none while it is a new one): the post can take it out of the
    // list.
    const QVariant key = ds->currentKey();
    const int recNo = ds->recNo();
    if (!postEdit(*ds)) {
        // The refusal is mended in the cell, whose window the box gave the activation back to.
        active.LeaveToTheGrid();
        return false;
    }
    // A row its rule wrote back itself is read again by a reload its tab posted: it comes now, so
    // that the run reads the rows as stored and no reload ends it midway.
    QCoreApplication::sendPostedEvents(nullptr, WM_TAB_RELOAD);
    // If the posted record left the list, the grid now stands on a record that was never tested,
    // and the next search must not step over it.
    if (!key.isNull() && dataSet() == ds && placeAfterLeaving(key, recNo)) m_testCurrentFirst = true;
    return true;
}

bool TfrmFind::postEdit(db::TDataSet& ds) {
    // A tab with its own way of posting replaces the whole default below, including its handling
    // of errors.
    if (m_target.postEdit) return m_target.postEdit(m_grid);
    if (!m_grid->UpdateData()) return false;
    try {
        // A record that is not being edited counts as posted.
        return !ds.isEditing() || ds.post() == db::TDataSet::Outcome::Done;
    } catch (const std::exception& error) {
        ShowError(error);
        return false;
    }
}

// Makes the value to write for one record: first from the typed text or the pick, then through the
// cell's rule, which may refuse it. For a cadastral number the exchange puts the normal form into
// value and moves the number as entered into also.
bool TfrmFind::replacementFor(const MatchedRecord& record, const QString& find, Replacement& out) {
    const TReplaceColumn* entry = chosenEntry();
    if (!entry || !typedValueFor(*entry, record, find, out) || !cellStores(*entry, out.value)) return false;
    // The number as its cell took it goes into the column's own field, its normal form into column.
    if (entry->kind == TReplaceKind::CadastralNo)
        out.also = std::exchange(out.value, NormalizeCadastralNo(out.value.toString()));
    return true;
}

bool TfrmFind::cellStores(const TReplaceColumn& entry, QVariant& value) {
    const db::ColumnRule* rule = db::FindColumnRule(m_target.cellRules, entry.fieldName);
    // A column without a rule takes any value that got this far.
    if (!rule) return true;
    const QString refusal = db::ApplyColumnRule(*rule, value);
    if (refusal.isEmpty()) return true;
    refuse(refusal);
    return false;
}

// Has the chosen field read the text as a value. On a refusal the reason is shown and value stays
// unchanged.
bool TfrmFind::fieldTakes(const QString& text, QVariant& value) {
    db::TField* field = chosenField();
    if (!field) return false;
    // Named as the cell names it: by the grid's column.
    const db::FieldNamedAs named(field, m_grid->ColumnName(chosenColumnIndex()));
    // A replacement takes the value's place: it is judged as a new value, never as an edit of it.
    db::TextVerdict verdict = field->valueOfText(text, db::EnteredText::NewValue);
    if (!verdict.refusal.isEmpty()) {
        refuse(verdict.refusal);
        return false;
    }
    value = std::move(verdict.value);
    return true;
}

bool TfrmFind::cellTakes(const QString& text, QVariant& value) {
    const TVantDataColumn* column = chosenColumn();
    if (!column || !column->PickList) return fieldTakes(text, value);
    // As the cell takes it: an item of the column's list, whose text the field reads, or nothing.
    const TVantDBGrid::ListedText listed = m_grid->ListedTextOf(chosenColumnIndex(), text);
    if (!listed.refusal.isEmpty()) {
        refuse(listed.refusal);
        return false;
    }
    // When the list names no item and gives no refusal, the cell is emptied: the field reads an
    // empty text.
    return fieldTakes(listed.item < 0 ? QString() : column->PickList->Items[size_t(listed.item)].Text, value);
}

bool TfrmFind::typedValueFor(const TReplaceColumn& entry, const MatchedRecord& record, const QString& find,
                             Replacement& out) {
    db::TDataSet* ds = dataSet();
    const db::TField* field = chosenField();
    // Without the key field in the data set the record could not be addressed when written, so
    // nothing is made for it.
    if (!ds || !field || !ds->findField(m_target.keyField)) return false;
    out.key = record.key;

    const QString typed = cbReplace->currentText();
    switch (entry.kind) {
    case TReplaceKind::Text:
    case TReplaceKind::Date:
    case TReplaceKind::Number:
    case TReplaceKind::YesNo:
    case TReplaceKind::CadastralNo:
        // The typed text is either the whole new value or is put by ReplaceMatch in place of the
        // match in the shown text, under the same mode and case rule as the search.
        return cellTakes(typedWhole(entry)
                             ? typed
                             : ReplaceMatch(record.shown, find, typed, matchMode(), caseSensitive()),
                         out.value);
    case TReplaceKind::Choice:
    case TReplaceKind::Picked:
        // Checked again for each record because the next line uses the choice or the pick without
        // testing that it exists.
        if (!replacementUsable()) return false;
        out.value = entry.kind == TReplaceKind::Choice ? choiceByText(typed)->value : m_replacePick->value;
        return true;
    }
    return false;
}

// For these kinds the new value does not depend on the old text, so it is the same for each record
// and can be checked once beforehand. A number is among them unless its entry lets the shown text
// be edited.
bool TfrmFind::typedWhole(const TReplaceColumn& entry) {
    return entry.kind == TReplaceKind::YesNo || entry.kind == TReplaceKind::CadastralNo ||
           (entry.kind == TReplaceKind::Number && !entry.editsShownText);
}

// Checks what can be judged without a record, before a search begins, and tells the user what is
// missing or refused.
bool TfrmFind::replacementUsable() {
    const TReplaceColumn* entry = chosenEntry();
    const db::TField* field = chosenField();
    if (!entry || !field) return false;
    if (typedWhole(*entry)) {
        // The same value goes into every row: what its cell refuses is said before any search.
        QVariant value;
        // The value made here is thrown away; replacementFor makes it again for each record.
        if (!cellTakes(cbReplace->currentText(), value) || !cellStores(*entry, value)) return false;
    }
    if (entry->kind == TReplaceKind::Choice && !choiceByText(cbReplace->currentText())) {
        refuse(kNotPicked);
        return false;
    }
    if (entry->kind == TReplaceKind::Picked && !m_replacePick) {
        // The entry may bring its own wording for a missing pick; otherwise the general one is
        // used.
        refuse(entry->missingPick.isEmpty() ? kNotPicked : entry->missingPick);
        edPickListReplace->setFocus();
        return false;
    }
    return true;
}

// Gathers what the database side needs to know about the chosen column. Without an entry the
// column name is empty; both writers check for the entry before they ask for a plan.
db::ReplacePlan TfrmFind::replacePlan() const {
    const TReplaceColumn* entry = chosenEntry();
    db::ReplacePlan plan{m_target.table, m_target.keyColumn, entry ? entry->column : QString()};
    if (entry) {
        plan.alsoColumn = entry->alsoColumn;
        plan.alsoExpression = entry->alsoExpression;
        plan.refuseRow = entry->refuseRow;
    }
    return plan;
}

// Writes one record in the caller's thread. It goes past the data set, so the grid shows the old
// value until the caller queries again. A write that changed no row also returns true.
bool TfrmFind::writeReplacement(const Replacement& replacement) {
    db::TDataSet* ds = dataSet();
    if (!ds || !ds->connection() || !chosenEntry()) return false;
    try {
        const db::ReplaceOutcome outcome = db::ReplaceRows(*ds->connection(), replacePlan(), {replacement});
        if (!outcome.refusal.isEmpty()) {
            refuse(outcome.refusal);
            return false;
        }
        // The tab is told only of real changes.
        if (outcome.changed > 0) markRowsWritten();
        return true;
    } catch (const std::exception& error) {
        ShowError(error);
        return false;
    }
}

void TfrmFind::markRowsWritten() {
    if (m_target.rowsWritten) m_target.rowsWritten(m_grid);
}

// Writes all replacements in a worker thread and returns the number of changed rows, or -1 after a
// refusal or an error that has been shown to the user.
qint64 TfrmFind::writeAll(std::vector<Replacement> replacements, bool& stopped) {
    db::TDataSet* ds = dataSet();
    if (!ds || !ds->connection() || !chosenEntry()) return -1;
    // Counted before the list is moved into the worker, after which it can no longer be relied on
    // here.
    const int count = int(replacements.size());
    const std::unique_ptr<TReplaceRows> worker(NewWorker<TReplaceRows>());
    worker->Plan = replacePlan();
    worker->Replacements = std::move(replacements);
    // The worker gets the path of the database rather than this thread's connection object.
    worker->SetDatabasePath(ds->connection()->path());
    if (frmProgress) {
        frmProgress->setWindowTitle(windowTitle());
        frmProgress->Label->clear();
        frmProgress->pb->setRange(0, count);
        frmProgress->pb->setValue(0);
        worker->SetProgressDialog(frmProgress);
        // The worker starts before exec, which does not return until the progress dialog closes.
        worker->start();
        frmProgress->exec();
    } else {
        worker->start();
    }
    // The failure and the outcome are read only after the thread has finished, also when the
    // progress dialog closed earlier or was never there.
    worker->wait();
    if (worker->Failure()) {
        ShowError(worker->Failure());
        return -1;
    }
    const db::ReplaceOutcome& outcome = worker->Outcome();
    if (!outcome.refusal.isEmpty()) {
        refuse(outcome.refusal);
        return -1;
    }
    // A stop during the search still counts when the writing itself ran to its end.
    stopped = stopped || outcome.stopped;
    if (outcome.changed > 0) markRowsWritten();
    return outcome.changed;
}

// Reads the data again and returns true if the replaced record left the result and the grid now
// stands on an untested one.
bool TfrmFind::reloadAfterReplace(qint64 key, int recNo) {
    db::TDataSet* ds = dataSet();
    try {
        ds->requery();
    } catch (const std::exception& error) {
        ShowError(error);
        return false;
    }
    return placeAfterLeaving(key, recNo);
}

bool TfrmFind::placeAfterLeaving(const QVariant& key, int recNo) {
    db::TDataSet* ds = dataSet();
    // If the record is still the current one, nothing has moved and nothing needs testing again.
    if (!ds || !ds->active() || ds->currentKey() == key || ds->recordCount() == 0) return false;
    // The record left the result and the records after it moved up by one.
    const int index = recNo - 1;
    const int count = ds->recordCount();
    // Record 5 of 10 leaves, so index is 4 and 9 records remain. Going down, row 4 now holds the
    // former sixth record; going up, row 3 holds the fourth, which did not move.
    const int next = cbWatch->currentIndex() == Up ? index - 1 : index;
    if (next < 0 || next >= count) {
        // There is no record left in the direction: the grid stays on the first or last one, and
        // false keeps the search from testing it.
        ds->setRecNo(next < 0 ? 1 : count);
        return false;
    }
    ds->setRecNo(next + 1);
    return true;
}

void TfrmFind::btReplaceClick() {
    if (m_running) return;
    KeepActive active(*this);
    // Checked before the pending edit is posted, so a replacement that cannot be used leaves that
    // edit alone.
    if (!mayWrite() || !replacementUsable()) return;
    if (!postPendingEdit(active)) return;
    db::TDataSet* ds = dataSet();
    if (!ds) return;
    bool found = false;
    {
        const RunState run(*this);
        const int current = ds->recNo() - 1;
        // With no current record the row is -1 and the click only searches.
        if (current < 0 || !RecordMatches(current)) {
            // The first click shows the record to replace; the next one replaces it.
            found = FindNext();
        } else {
            Replacement replacement;
            // The reason has been shown by the method that failed, so the click ends without a
            // message that nothing was found.
            if (!replacementFor(recordAt(current), GetFindText(), replacement) || !writeReplacement(replacement))
                return;
            const bool testCurrent = reloadAfterReplace(replacement.key, current + 1);
            // A restart would send a search over "Все" back to the first record after each
            // replacement.
            Restart = false;
            // When the replaced record is still listed, the search goes on behind it, even if its
            // new value matches again. Otherwise the record that took its place is tested first.
            m_testCurrentFirst = testCurrent;
            found = FindNext();
        }
    }
    if (!found) reportNotFound();
}

// Works in three stages: gather the matches, make and check all new values, then write them.
// Nothing is written before the last stage, and the data are queried again once at the end.
void TfrmFind::btReplaceAllClick() {
    if (m_running) return;
    KeepActive active(*this);
    if (!mayWrite() || !replacementUsable()) return;
    if (!postPendingEdit(active)) return;
    db::TDataSet* ds = dataSet();
    if (!ds || !ds->active() || !chosenField()) return;
    // The next search after this starts afresh, whatever the outcome here.
    Restart = true;
    const int current = std::max(ds->recNo() - 1, 0);
    const int direction = cbWatch->currentIndex();

    // The search gathers the matching records first: each record of the direction's range is
    // tested and replaced once, also when its new value still matches.
    std::vector<MatchedRecord> matched;
    bool stopped = false;
    {
        const RunState run(*this);
        // For "Все" the range begins at the first record; for the other directions it begins at
        // the current one and includes it.
        stopped = !gatherMatches(direction == All ? 0 : current, matched);
    }
    // Closing the dialog or a reload of the tab's data writes nothing; the stop button keeps the
    // replacements of the records passed before it.
    if (stopped && (!m_stopRequested || dataSet() != ds || !ds->active())) return;
    std::vector<Replacement> replacements(matched.size());
    const QString find = GetFindText();
    for (size_t i = 0; i < matched.size(); ++i) {
        // One refused value stops the whole replacement: if the third of five is refused, the
        // first two are not written either. The grid goes to the refused record so that the user
        // can see it.
        if (!replacementFor(matched[i], find, replacements[i])) {
            ds->setRecNo(matched[i].row + 1);
            return;
        }
    }
    if (replacements.empty()) {
        // The stop button leaves the plain message too short here: this one also says that the
        // part searched held no match.
        if (stopped)
            AppMessageBox(kStopped + QStringLiteral(" Соответствие не обнаружено."), AppMsg::Information);
        else
            reportNotFound();
        return;
    }
    qint64 changed = -1;
    {
        // A second run locks the controls during the writing. It clears the stop request, which is
        // why the earlier stop is carried in stopped.
        const RunState run(*this);
        changed = writeAll(std::move(replacements), stopped);
    }
    if (changed > 0) {
        // The rows were written past the data set, so they are read again; with no change the grid
        // is already up to date.
        try {
            ds->requery();
        } catch (const std::exception& error) {
            ShowError(error);
            return;
        }
    }
    // A negative number means that the error or refusal has been shown. Zero still goes on to the
    // closing message.
    if (changed < 0) return;
    AppMessageBox((stopped ? QStringLiteral("Поиск прерван! ") : QStringLiteral("Поиск закончен! ")) +
                      ReplacementsNoun().countedAfter(Participle(QStringLiteral("Произведен")), changed) + u'.',
                  AppMsg::Information);
}
