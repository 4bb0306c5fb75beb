#include "common/grid/VantInplaceEdit.h"

#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/ListItemHints.h"
#include "common/ui/PopupPlacement.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>

#include <utility>

namespace {

// What a paste offers the cell. A cell copied from a spreadsheet ends with a line break, and
// blanks may stand around it: the value is what lies between. A line break or a tab inside stays:
// such a text holds several cells, which a number or a list refuses in words naming the field,
// rather than reading two cells as one number.
QString pastedText(QClipboard::Mode mode) {
    return QGuiApplication::clipboard()->text(mode).trimmed();
}

// The paste command of a line edit's own menu: named so by newer Qt, known by its text before.
QAction* pasteCommand(const QMenu& menu) {
    const QString text = QLineEdit::tr("&Paste");
    for (QAction* action : menu.actions())
        if (action->objectName() == u"edit-paste" || action->text().section(u'\t', 0, 0) == text) return action;
    return nullptr;
}

} // namespace

TVantInplaceEdit::TVantInplaceEdit(TVantDBGrid* grid, QWidget* parent)
    : QFrame(parent), m_grid(grid), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)),
      m_list(new QListWidget(this)) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    m_edit->setFrame(false);
    m_edit->installEventFilter(this);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    setFocusProxy(m_edit);
    m_list->setWindowFlags(Qt::Popup);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->installEventFilter(this);
    // As wide as the column: a longer text is cut and shown whole as a hint (lookup list).
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &TVantInplaceEdit::buttonClicked);
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        m_placesCaret = true;
        if (m_edit->text() == m_shownText) m_newValue = false; // undone, or entered as shown
        m_grid->EditorModified();
    });
    connect(m_list, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
    hide();
}

QString TVantInplaceEdit::Text() const {
    return m_edit->text();
}

void TVantInplaceEdit::SetText(const QString& text) {
    m_edit->setText(text);
    SetModified(false);
    if (!m_placesCaret) m_edit->selectAll();
}

void TVantInplaceEdit::PlaceCaret(int position) {
    m_edit->deselect();
    m_edit->setCursorPosition(position < 0 ? int(m_edit->text().size()) : position);
    m_placesCaret = true;
}

void TVantInplaceEdit::Paste(QClipboard::Mode mode, std::optional<QPoint> at) {
    if (m_edit->isReadOnly()) return;
    const QString text = pastedText(mode);
    if (text.isEmpty()) return; // an emptied clipboard must not empty the cell
    if (!m_placesCaret) {
        m_edit->selectAll();
    } else if (at) {
        m_edit->deselect();
        m_edit->setCursorPosition(m_edit->cursorPositionAt(*at));
    }
    noteEntry();
    m_edit->insert(text); // an edit by the user: the record goes into edit state, clicks place the caret
}

bool TVantInplaceEdit::Modified() const {
    return m_edit->isModified();
}

void TVantInplaceEdit::SetModified(bool modified) {
    m_edit->setModified(modified);
    if (modified) return;
    m_shownText = m_edit->text();
    m_newValue = false;
}

bool TVantInplaceEdit::replacesWholeText() const {
    return m_edit->text().isEmpty() || m_edit->selectedText().size() == m_edit->text().size();
}

// Called before a key or a paste goes in.
void TVantInplaceEdit::noteEntry() {
    if (replacesWholeText()) m_newValue = true;
}

db::EnteredText TVantInplaceEdit::EnteredAs(const QString& text, bool entering) const {
    if (text == m_shownText) return db::EnteredText::EditOfValue;
    return m_newValue || (entering && replacesWholeText()) ? db::EnteredText::NewValue : db::EnteredText::EditOfValue;
}

bool TVantInplaceEdit::ListVisible() const {
    return m_list->isVisible();
}

void TVantInplaceEdit::UpdateContents() {
    UseLookupList = false;
    TVantDataColumn* column = m_grid->GetSelectedColumn();
    m_style = Style::Simple;
    if (column) {
        const TVantField& f = column->Field;
        db::TDataSet* ds = m_grid->GetDataSource();
        if (column->ButtonStyle == 0 && f.GetKind() == VantKind::Lookup) {
            const db::TField* key = ds ? ds->findField(f.GetKeyFields()) : nullptr;
            if (key && !key->readOnly() && ds->canModify()) {
                m_style = Style::PickList;
                UseLookupList = true;
            }
        } else if (column->ButtonStyle == 0) {
            if (column->PickList && !f.GetReadOnly()) m_style = Style::PickList;
        } else if (column->ButtonStyle == 1) {
            m_style = Style::Ellipsis;
        }
        static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
        m_edit->setAlignment(kAlign[std::clamp(f.GetAlignment(), 0, 2)] | Qt::AlignVCenter);
        m_edit->setReadOnly(f.GetReadOnly());
    }
    m_button->setVisible(m_style != Style::Simple);
    m_button->setText(m_style == Style::Ellipsis ? QStringLiteral("...") : QString());
    m_button->setArrowType(m_style == Style::PickList ? Qt::DownArrow : Qt::NoArrow);
    const QString text = column ? m_grid->EditorStartText() : QString();
    m_grid->EditText = text;
    // A cell entered by a click, Tab, Enter or a move offers its whole text, so that what is
    // typed replaces it as typing on the grid itself does; a double-click, F2 or Enter on the
    // whole text puts the caret in.
    m_placesCaret = false;
    SetText(text);
}

void TVantInplaceEdit::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    m_button->setFixedSize(std::max(12, height()), height());
}

void TVantInplaceEdit::buttonClicked() {
    if (m_style == Style::Ellipsis)
        m_grid->EditButtonClick();
    else if (m_style == Style::PickList)
        ListVisible() ? CloseUp(false) : DropDown();
}

void TVantInplaceEdit::prepareList() {
    m_list->clear();
    m_lookupKeys.clear();
    TVantDataColumn* column = m_grid->GetSelectedColumn();
    if (!column) return;
    int rows = column->DropDownRows;
    if (UseLookupList) {
        const TVantField& f = column->Field;
        db::TDataSet* ds = m_grid->GetDataSource();
        if (!ds) return;
        TVantLookupItems items = f.GetLookupItems();
        const db::TField* ownKey = ds->findField(f.GetKeyFields());
        const QVariant current = ownKey ? ownKey->value() : QVariant();
        m_list->addItems(items.Texts);
        m_lookupKeys = std::move(items.Keys);
        for (size_t r = 0; r < m_lookupKeys.size(); ++r)
            if (!current.isNull() && m_lookupKeys[r] == current) m_list->setCurrentRow(int(r));
    } else {
        m_grid->FillPickList();
        if (column->PickList) {
            m_list->addItems(column->PickList->Texts());
            const int at = column->PickList->IndexOf(m_edit->text());
            if (at >= 0) m_list->setCurrentRow(at);
        }
    }
    rows = std::max(1, std::min(rows, m_list->count()));
    const int rowHeight = std::max(m_list->sizeHintForRow(0), fontMetrics().height() + 2);
    const int width = std::max(m_grid->View()->columnWidth(m_grid->Col()), this->width());
    m_list->resize(width, rows * rowHeight + 2 * m_list->frameWidth() + 2);
}

void TVantInplaceEdit::DropDown() {
    if (ListVisible() || m_style != Style::PickList) return;
    prepareList();
    // Under the cell, or above it where the screen ends first, as the toolkit's own lists open.
    const QRect cell(mapToGlobal(QPoint(0, 0)), size());
    m_list->setGeometry(PopupBeside(cell, m_list->size(), ScreenAreaAt(cell.center(), this, true)));
    m_list->show();
    m_list->setFocus();
}

void TVantInplaceEdit::CloseUp(bool accept) {
    if (!ListVisible()) return;
    const int row = m_list->currentRow();
    m_list->hide();
    m_edit->setFocus();
    if (!accept || row < 0) return;
    if (UseLookupList) {
        if (size_t(row) < m_lookupKeys.size()) m_grid->PickLookupKey(m_lookupKeys[size_t(row)]);
    } else {
        m_grid->PickListText(m_list->item(row)->text(), row);
    }
}

void TVantInplaceEdit::StartTyping(QKeyEvent* event) {
    if (m_edit->isReadOnly()) return;
    m_edit->setFocus();
    m_edit->selectAll();
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    const QScopedValueRollback typing(m_typing, true);
    QApplication::sendEvent(m_edit, &copy);
}

// A key the line edit leaves unaccepted climbs to its parents. The copy handed on by StartTyping
// ends here: back in the grid view it would start typing the same key again, without end.
void TVantInplaceEdit::keyPressEvent(QKeyEvent* event) {
    if (m_typing) return event->accept();
    QFrame::keyPressEvent(event);
}

// Keys that move in the grid leave the editor for the grid.
bool TVantInplaceEdit::forwardToGrid(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    bool toGrid = false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        toGrid = m_grid->OptionsCopy.testFlag(goTabs); // else the focus leaves the grid
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Insert:
    case Qt::Key_F2:
        toGrid = true;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
        toGrid = ctrl;
        break;
    case Qt::Key_Left:
        toGrid = ctrl || (m_edit->cursorPosition() == 0 && !m_edit->hasSelectedText());
        break;
    case Qt::Key_Right:
        toGrid = ctrl || (m_edit->cursorPosition() == m_edit->text().size() && !m_edit->hasSelectedText());
        break;
    default:
        break;
    }
    if (!toGrid) return false;
    m_grid->KeyDown(key, mods);
    return true;
}

QString TVantInplaceEdit::LookupHintAt(const QPoint& listViewportPos) const {
    if (!UseLookupList || !ListVisible()) return QString();
    return CutListItemText(*m_list, listViewportPos);
}

// A lookup text cut by the list shows whole over its row, for five seconds.
void TVantInplaceEdit::showLookupHint(const QPoint& listViewportPos) {
    const QString hint = LookupHintAt(listViewportPos);
    if (hint.isEmpty()) return QToolTip::hideText();
    QWidget* viewport = m_list->viewport();
    const QRect row = m_list->visualItemRect(m_list->itemAt(listViewportPos));
    QToolTip::showText(viewport->mapToGlobal(QPoint(-1, row.top() - 3)), hint, viewport, row, 5000);
}

// Until the user typed or asked for the caret, a click into the editor (a second click on the
// cell, or one into an editor a reload left open) keeps the whole text selected, so that typing
// replaces it, as the first click offered it. A double-click asks for the caret where it points,
// and never selects a "word" of the text, which would split a number at its decimal comma.
bool TVantInplaceEdit::editMouseEvent(QMouseEvent* event) {
    if (middleClickEvent(event)) return true;
    if (event->button() != Qt::LeftButton && !(event->buttons() & Qt::LeftButton)) return false;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        m_edit->setFocus(Qt::MouseFocusReason);
        PlaceCaret(m_edit->cursorPositionAt(event->position().toPoint()));
        m_pressTaken = true;
        return true;
    case QEvent::MouseButtonPress:
        if (m_placesCaret) return false;
        m_edit->setFocus(Qt::MouseFocusReason);
        m_edit->selectAll();
        m_pressTaken = true;
        return true;
    case QEvent::MouseMove: // no drag selection from a press the line edit never saw
        return m_pressTaken;
    case QEvent::MouseButtonRelease:
        return std::exchange(m_pressTaken, false);
    default:
        return false;
    }
}

// Where the platform has an X selection, a middle-click pastes it through Paste, which keeps the
// rules of every paste; the line edit's own would go in at the pointer into the offered text.
bool TVantInplaceEdit::middleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease: {
        const QPoint at = event->position().toPoint();
        if (m_edit->rect().contains(at)) Paste(QClipboard::Selection, at);
        return true;
    }
    default:
        return false;
    }
}

// The line edit's own menu, its paste command going through Paste.
void TVantInplaceEdit::showContextMenu(QContextMenuEvent* event) {
    QMenu* menu = m_edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction* paste = pasteCommand(*menu)) {
        disconnect(paste, nullptr, m_edit, nullptr);
        paste->setEnabled(!m_edit->isReadOnly() && !pastedText(QClipboard::Clipboard).isEmpty());
        connect(paste, &QAction::triggered, this, [this] { Paste(QClipboard::Clipboard); });
    }
    menu->popup(event->globalPos());
}

bool TVantInplaceEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched == m_list->viewport()) {
        showLookupHint(static_cast<QHelpEvent*>(event)->pos());
        return true;
    }
    if (watched == m_edit) {
        // The focus coming back (a click, the window activated again) finds the text as it was
        // offered: a focus that left took the selection with it.
        if (event->type() == QEvent::FocusIn && !m_placesCaret) m_edit->selectAll();
        if (auto* me = dynamic_cast<QMouseEvent*>(event)) return editMouseEvent(me);
        if (event->type() == QEvent::ContextMenu) {
            showContextMenu(static_cast<QContextMenuEvent*>(event));
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    if (watched == m_list) {
        if (ke->key() == Qt::Key_Escape) return CloseUp(false), true;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) return CloseUp(true), true;
        return false;
    }
    if ((ke->key() == Qt::Key_Down && (ke->modifiers() & Qt::AltModifier)) || ke->key() == Qt::Key_F4) {
        DropDown();
        return true;
    }
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        m_grid->EnterPressed();
        return true;
    }
    // Shift+Insert pastes, as in any text field; Insert alone adds a record.
    if (ke->matches(QKeySequence::Paste)) {
        Paste(QClipboard::Clipboard);
        return true;
    }
    if (forwardToGrid(ke)) return true;
    const QString text = ke->text();
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (m_edit->isReadOnly()) return false;
        if (!m_grid->EditorKeyPress(text.at(0))) {
            QApplication::beep();
            return true;
        }
        noteEntry();
    }
    return false;
}
