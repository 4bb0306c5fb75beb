// Keys, mouse, header-click sort and cell hints of the grid.
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/db/SqlError.h"
#include "common/grid/FittedText.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantDataLink.h"
#include "common/grid/VantGridModel.h"
#include "common/grid/VantGridView.h"
#include "common/grid/VantInplaceEdit.h"
#include "common/ui/AppMessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyleHints>
#include <QTableView>

// Posts an edit in progress; false when the post was aborted or refused (the refusal is shown).
bool TVantDBGrid::postPendingEdit(db::TDataSet& ds) {
    if (!ds.isEditing()) return true;
    try {
        return ds.post() == db::TDataSet::Outcome::Done;
    } catch (const db::SqlError& e) {
        ShowFailure(e);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// header-click sort: ascending, descending, then the dataset's own order

void TVantDBGrid::FixedCellClick(int col, int row) {
    db::TDataSet* ds = GetDataSource();
    if (!ds || !ds->active() || col < 0 || col >= GetColCount()) return;
    if (!UpdateData() || !postPendingEdit(*ds)) return;
    if (row < 0 || row >= GetFixedRows()) return;
    const TVantDataColumn& column = Column(col);
    db::TField* field = nullptr;
    if (column.Field.GetKind() != VantKind::Data && !column.KeyFieldName.isEmpty())
        field = ds->findField(column.KeyFieldName);
    else
        field = column.Field.GetField();
    if (!field) return;
    const QString name = m_profile.SortName(field->fullName());
    const bool dataField = field->fieldKind() == db::FieldKind::Data;
    if (!dataField && !m_profile.SortNonDataFields.contains(name)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (name != SortFieldName) {
        SortAscending = true;
        SortFieldName = name;
    } else if (SortAscending) {
        SortAscending = false;
    } else {
        SortFieldName.clear();
    }
    try {
        if (!SortFieldName.isEmpty()) {
            bool allow = true;
            if (OnSort) OnSort(this, col, allow, SortAscending, SortFieldName);
            if (allow) {
                ds->setIndexFieldNames(SortFieldName +
                                       (SortAscending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
                if (ds->recordCount() > 0) ds->setRecNo(1);
            }
            if (OnSorted) OnSorted(this);
        } else {
            ds->setIndexFieldNames(QString());
        }
    } catch (const db::SqlError& e) {
        QApplication::restoreOverrideCursor();
        ShowFailure(e);
        Refresh();
        return;
    }
    QApplication::restoreOverrideCursor();
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// column and row moves; the dataset moves, the view follows

bool TVantDBGrid::nextRow() {
    if (!UpdateData()) return false;
    db::TDataSet* ds = GetDataSource();
    if (ds->state() == db::TDataSet::State::Insert && !ds->modified()) {
        ds->cancel();
        return true;
    }
    moveRecord(1);
    return true;
}

bool TVantDBGrid::priorRow() {
    if (!UpdateData()) return false;
    db::TDataSet* ds = GetDataSource();
    if (ds->state() == db::TDataSet::State::Insert && !ds->modified()) {
        ds->cancel();
        return true;
    }
    moveRecord(-1);
    return true;
}

// A move the dataset refuses (a record that cannot be posted) leaves the grid where it is; a
// database failure is shown.
void TVantDBGrid::moveRecord(int distance) {
    db::TDataSet* ds = GetDataSource();
    RunShowingMessage([&] { ds->moveBy(distance); });
    syncRecordIndex();
    updateActiveRow();
}

bool TVantDBGrid::selectCell(int col, int dataRow) {
    if (dataRow >= DataRowCount()) return false; // never the footer
    if (OnCellSelect) {
        bool deny = false;
        OnCellSelect(this, col, deny, GetFixedRows() + dataRow);
        if (deny) return false;
    }
    applyColumnEditRule(col);
    return true;
}

void TVantDBGrid::selectColumn(int index, int step) {
    if (!UpdateData()) return;
    const int count = GetColCount();
    if (count <= m_fixedCols) return;
    index = std::clamp(index, m_fixedCols, count - 1);
    if (step != 0) {
        while (index >= m_fixedCols && index < count && !columnShown(index))
            index += step;
        if (index < m_fixedCols || index >= count) return;
    }
    if (index == m_col) return;
    const int row = GetRow() - GetFixedRows();
    if (!selectCell(index, std::max(0, row))) return;
    if (!OptionsCopy.testFlag(goAlwaysShowEditor)) HideEditor();
    m_col = index;
    updateActiveRow();
    applyColumnEditRule(m_col);
    if (EditorVisible()) m_editor->UpdateContents();
}

int TVantDBGrid::nextVisibleColumn() const {
    for (int c = m_col + 1; c < GetColCount(); ++c)
        if (columnShown(c)) return c;
    return m_col;
}

int TVantDBGrid::priorVisibleColumn() const {
    for (int c = m_col - 1; c >= m_fixedCols; --c)
        if (columnShown(c)) return c;
    return m_col;
}

int TVantDBGrid::firstVisibleColumn() const {
    for (int c = m_fixedCols; c < GetColCount(); ++c)
        if (columnShown(c)) return c;
    return m_col;
}

int TVantDBGrid::lastVisibleColumn() const {
    for (int c = GetColCount() - 1; c >= m_fixedCols; --c)
        if (columnShown(c)) return c;
    return m_col;
}

void TVantDBGrid::tabMove(bool forward) {
    const int target = forward ? nextVisibleColumn() : priorVisibleColumn();
    if (target != m_col) selectColumn(target, forward ? 1 : -1);
}

int TVantDBGrid::visibleRows() const {
    return std::max(1, m_view->viewport()->height() / std::max(1, m_defaultRowHeight));
}

int TVantDBGrid::topDataRow() const {
    return std::max(0, m_view->rowAt(0));
}

// Ctrl+Del: only in edit mode, never for a restricted user, and after a question.
void TVantDBGrid::deleteCurrentRecord() {
    db::TDataSet* ds = GetDataSource();
    if (m_restricted || !OptionsCopy.testFlag(goEditing) || ds->isEmpty() || !ds->canModify()) return;
    if (ShowMessage(QStringLiteral("Удалить текущую запись?"), AppMsg::Question) != AppMsg::Yes) return;
    HideEditor();
    RunShowingMessage([&] { ds->deleteRecord(); });
}

bool TVantDBGrid::KeyDown(int key, Qt::KeyboardModifiers shift) {
    db::TDataSet* ds = GetDataSource();
    if (!ds) return false; // the view's own keys
    if (!m_link->Active()) return true;
    const bool ctrl = shift & Qt::ControlModifier;
    const bool rowSelect = OptionsCopy.testFlag(goRowSelect);
    const bool oneColumn = GetColCount() == m_fixedCols + 1;
    const int recNo = ds->recNo();
    LastRecNo = -1;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!ctrl && !(shift & Qt::AltModifier)) tabMove(key == Qt::Key_Tab && !(shift & Qt::ShiftModifier));
        return true;
    case Qt::Key_Escape:
        if (ctrl) return true;
        if (m_editor) m_editor->SetModified(false);
        ds->cancel();
        if (!OptionsCopy.testFlag(goAlwaysShowEditor))
            HideEditor();
        else if (EditorVisible())
            m_editor->UpdateContents();
        return true;
    case Qt::Key_PageUp:
        if (!UpdateData()) return true;
        moveRecord(ctrl ? topDataRow() - ds->currentViewRow() : -visibleRows());
        return true;
    case Qt::Key_PageDown:
        if (!UpdateData()) return true;
        moveRecord(ctrl
                       ? std::min(DataRowCount() - 1, topDataRow() + visibleRows() - 1) - ds->currentViewRow()
                       : visibleRows());
        return true;
    case Qt::Key_End:
        if (ctrl) {
            if (UpdateData()) moveRecord(ds->recordCount());
            return true;
        }
        LastRecNo = ds->recordCount();
        LastCol = lastVisibleColumn();
        if (oneColumn || rowSelect) {
            if (UpdateData()) moveRecord(ds->recordCount());
        } else {
            selectColumn(LastCol, -1);
        }
        return true;
    case Qt::Key_Home:
        if (ctrl) {
            if (UpdateData()) moveRecord(-ds->recordCount());
            return true;
        }
        LastRecNo = 1;
        if (oneColumn || rowSelect) {
            LastCol = m_col;
            if (UpdateData()) moveRecord(-ds->recordCount());
        } else {
            LastCol = firstVisibleColumn();
            selectColumn(LastCol, 1);
        }
        return true;
    case Qt::Key_Left:
        if (ctrl) {
            selectColumn(firstVisibleColumn(), 1);
        } else if (rowSelect) {
            LastRecNo = recNo - 1;
            LastCol = m_col;
            priorRow();
        } else if (m_col > m_fixedCols) {
            LastRecNo = recNo;
            LastCol = priorVisibleColumn();
            selectColumn(LastCol, -1);
        }
        return true;
    case Qt::Key_Right:
        if (ctrl) {
            selectColumn(lastVisibleColumn(), -1);
        } else if (rowSelect) {
            LastRecNo = recNo + 1;
            LastCol = m_col;
            nextRow();
        } else if (m_col < GetColCount() - 1) {
            LastRecNo = recNo;
            LastCol = nextVisibleColumn();
            selectColumn(LastCol, 1);
        }
        return true;
    case Qt::Key_Up:
        if (ctrl) return KeyDown(Qt::Key_PageUp, shift);
        LastRecNo = recNo - 1;
        LastCol = m_col;
        priorRow();
        return true;
    case Qt::Key_Down:
        if (ctrl) return KeyDown(Qt::Key_PageDown, shift);
        LastRecNo = recNo + 1;
        LastCol = m_col;
        nextRow();
        return true;
    case Qt::Key_Insert:
        if (!ctrl && !m_restricted && ds->canModify() && OptionsCopy.testFlag(goEditing) && UpdateData()) {
            RunShowingMessage([&] { ds->insert(); });
        }
        return true;
    case Qt::Key_Delete:
        if (ctrl) deleteCurrentRecord();
        return ctrl;
    case Qt::Key_F2:
        // The user asks for the caret, at the end of the text, as in a spreadsheet.
        if (ctrl) return true;
        ShowEditor();
        if (EditorVisible()) m_editor->PlaceCaret();
        return true;
    default:
        return false;
    }
}

// Without a dataset the view's own keys move the current cell; the grid takes it over, keeping
// out of the fixed columns.
void TVantDBGrid::StringCellMoved() {
    const QModelIndex current = m_view->currentIndex();
    if (GetDataSource() || !current.isValid()) return;
    const int col = current.column() < m_fixedCols ? m_col : current.column();
    if (selectCell(col, current.row())) {
        m_stringRow = current.row();
        m_col = col;
    }
    updateActiveRow();
}

// Enter as a string grid takes it. Without the always-shown editor the pending edit is written
// and the editor closes, or a closed editor opens. With it the editor stays on the cell and the
// edit stays pending (a move, leaving the grid or a post writes it); Enter only selects the whole
// text, or drops a whole selection and puts the caret at the end.
bool TVantDBGrid::EnterPressed() {
    if (!GetDataSource()) return false;
    if (!OptionsCopy.testFlag(goAlwaysShowEditor)) {
        if (!EditorVisible())
            ShowEditor();
        else if (UpdateData())
            HideEditor();
        return true;
    }
    if (EditorVisible()) {
        QLineEdit* edit = m_editor->LineEdit();
        if (edit->hasSelectedText() && edit->selectedText() == edit->text())
            m_editor->PlaceCaret();
        else
            edit->selectAll();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// mouse

void TVantDBGrid::MousePress(QMouseEvent* event) {
    if (m_drawingSuspended) return;
    // With Shift the clicked cell becomes current where it is, even when the view cuts it.
    QScopedValueRollback keep(m_keepView, bool(event->modifiers() & Qt::ShiftModifier));
    m_view->setFocus(Qt::MouseFocusReason);
    m_pressPos = event->position().toPoint();
    const QModelIndex index = m_view->indexAt(m_pressPos);
    m_pressRow = index.row();
    m_pressCol = index.column();
    m_pressCellCorner = m_view->visualRect(index).topLeft();
    db::TDataSet* ds = GetDataSource();
    if (!index.isValid()) return;
    const int col = index.column(), dataRow = index.row();
    if (col < m_fixedCols) {
        FixedCellClick(col, GetFixedRows() + dataRow);
        return;
    }
    if (!ds) {
        if (!selectCell(col, dataRow)) return;
        m_stringRow = dataRow;
        m_col = col;
        updateActiveRow();
        return;
    }
    if (!m_link->HasRecords()) return;
    const bool wasCurrent = dataRow == ds->currentViewRow() && col == m_col;
    LastCol = col;
    LastRecNo = dataRow + 1;
    if (!UpdateData()) return;
    if (!wasCurrent || !OptionsCopy.testFlag(goAlwaysShowEditor)) HideEditor();
    if (dataRow != ds->currentViewRow()) {
        if (!selectCell(col, dataRow) || !postPendingEdit(*ds)) return;
        const int target = std::min(dataRow, ds->recordCount() - 1);
        {
            // The record moves under the old column, which may lie out of sight: the view
            // stays, and follows only the clicked cell below.
            QScopedValueRollback keep(m_keepView, true);
            moveRecord(target - ds->currentViewRow());
        }
        if (ds->currentViewRow() != target) return;
    } else if (col != m_col && !selectCell(col, dataRow)) {
        return;
    }
    m_col = col;
    updateActiveRow();
    applyColumnEditRule(m_col);
    if (event->button() == Qt::LeftButton && (wasCurrent || OptionsCopy.testFlag(goAlwaysShowEditor)))
        ShowEditor();
}

void TVantDBGrid::MouseRelease(QMouseEvent* event) {
    if (m_drawingSuspended || event->button() != Qt::LeftButton) return;
    const QModelIndex index = m_view->indexAt(event->position().toPoint());
    if (m_profile.ClickOnDataCells && index.isValid() && index.column() >= m_fixedCols && OnClick)
        OnClick(this);
}

// The cell a double-click at `at` means, and in inCell the point of it the user aimed at, in the
// viewport as the cell now stands. The first press scrolls a cell the view showed in part into
// sight, so the second lands elsewhere: when it comes where the first did, it means the cell the
// first press landed on, at the same place of that cell.
QModelIndex TVantDBGrid::doubleClickedCell(const QPoint& at, QPoint* inCell) const {
    *inCell = at;
    const QModelIndex pressed = m_model->index(m_pressRow, m_pressCol);
    const int near = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    if (!pressed.isValid() || (at - m_pressPos).manhattanLength() > near) return m_view->indexAt(at);
    const QRect now = m_view->visualRect(pressed);
    if (!now.isEmpty()) *inCell = at + now.topLeft() - m_pressCellCorner;
    return pressed;
}

void TVantDBGrid::MouseDoubleClick(QMouseEvent* event) {
    if (m_drawingSuspended) return;
    if (event->button() != Qt::LeftButton) return MousePress(event); // only the left one is double
    QPoint at;
    const QModelIndex index = doubleClickedCell(event->position().toPoint(), &at);
    if (!index.isValid()) return;
    const bool moved = at != event->position().toPoint();
    const auto caretAt = [&] {
        QLineEdit* edit = m_editor->LineEdit();
        return edit->cursorPositionAt(edit->mapFrom(m_view->viewport(), at));
    };
    // The first press opened the editor on a cell it scrolled away from the pointer: the
    // double-click goes into that editor, as it would have had the cell stayed.
    if (moved && index == m_view->currentIndex() && EditorVisible()) {
        m_editor->setFocus(Qt::MouseFocusReason);
        return m_editor->PlaceCaret(caretAt());
    }
    // A tab's own command of the double-click (a card, entering a row) comes first.
    if (OnDblClick) return OnDblClick(this);
    // Without an editor open over the cell the double-click came to the view (the first press
    // only made the cell current): it opens the editor with the caret where the pointer is, as a
    // double-click into an open editor puts it.
    if (index != m_view->currentIndex()) return; // the first press was refused
    ShowEditor();
    if (EditorVisible()) m_editor->PlaceCaret(caretAt());
}

// ---------------------------------------------------------------------------------------------
// hints: a text cut by its cell, or the tab's own

QString TVantDBGrid::HintAt(const QPoint& viewportPos, QPoint* hintPos) {
    // Cell hints are given over the records of an open dataset, or over a grid's own texts.
    if (m_drawingSuspended || m_frozen || (GetDataSource() && !m_link->Active())) return QString();
    const QModelIndex index = m_view->indexAt(viewportPos);
    if (!index.isValid()) return QString();
    int dx = 0, dy = 0;
    QString hint;
    if (OnCellHint) OnCellHint(this, index.column(), dy, dx, hint, GetFixedRows() + index.row());
    // A cell that shows less than its value gives the value whole, also where its text fits.
    const QString whole = CellWhole(index.column(), GetFixedRows() + index.row());
    if (hint.isEmpty() && !whole.isEmpty()) {
        hint = whole;
    } else {
        if (hint.isEmpty() && Column(index.column()).Field.GetKind() != VantKind::RowNumber)
            hint = m_model->CellText(index.column(), index.row());
        if (!OnCellHint && TextFits(hint, m_view->fontMetrics(), CellTextRoom(index.column()))) return QString();
    }
    if (hintPos) *hintPos = m_view->visualRect(index).topLeft() + QPoint(dx - 1, dy - 1);
    return hint;
}
