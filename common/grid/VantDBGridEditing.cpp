// The grid's in-place editing: writing the edited text, pick lists, lookups and the key filter.
#include "common/core/EchoedValue.h"
#include "common/core/TitleText.h"
#include "common/core/ListItemText.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantDataLink.h"
#include "common/grid/VantGridModel.h"
#include "common/grid/VantGridView.h"
#include "common/grid/VantInplaceEdit.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableView>

namespace {

// A text that names no item of the column's list: the column's value is chosen from the list.
QString notInList(const TVantDataColumn& column, const QString& text) {
    const db::TField* field = column.Field.GetField();
    const QString label = field ? field->displayLabelOneLine() : QString();
    return QStringLiteral("Значение «%1» отсутствует в списке: %2 выбирается из списка")
        .arg(EchoedValue(text), label.isEmpty() ? QStringLiteral("значение") : QStringLiteral("«%1»").arg(label));
}

} // namespace

QString TVantDBGrid::EditorStartText() const {
    db::TDataSet* ds = GetDataSource();
    if (ds && (!ds->active() || ds->currentViewRow() < 0)) return QString();
    const int row = ds ? ds->currentViewRow() : m_stringRow;
    return m_model->CellText(m_col, row);
}

TVantDBGrid::ListedText TVantDBGrid::ListedTextOf(int col, const QString& text) const {
    const TVantDataColumn& column = Column(col);
    const int at = column.PickList ? column.PickList->IndexOf(text) : -1;
    if (at < 0 && !text.trimmed().isEmpty()) return {-1, notInList(column, text)};
    return {at, QString()};
}

QString TVantDBGrid::ColumnName(int col) const {
    const TVantHeaderColumn* cell = Header.Anchor(col, Header.TitleRow);
    const QString title = cell && !cell->Text.isEmpty() ? cell->Text : Column(col).Field.GetTitle();
    const QString group = Header.GroupCaption(col);
    return OneLineTitle(group.isEmpty() ? title : group + QStringLiteral(". ") + title);
}

int TVantDBGrid::ShowMessage(const QString& text, int flags) {
    // The focus comes back with the window's activation once the box has closed: the application
    // gives the window's focus widget, the editor, its focus again.
    const QScopedValueRollback shown(m_messageShown, true);
    return AppMessageBox(text, flags);
}

void TVantDBGrid::ShowFailure(const std::exception& e) {
    ShowMessage(ErrorText(e), AppMsg::Error);
}

bool TVantDBGrid::RunShowingMessage(const std::function<void()>& step) {
    return RunShowingError(step, [this](const db::SqlError& e) { ShowFailure(e); });
}

bool TVantDBGrid::EditorVisible() const {
    return m_editor && m_editor->isVisible();
}

void TVantDBGrid::ShowEditor() {
    if (!m_options.testFlag(goEditing) || m_drawingSuspended || m_frozen) return;
    db::TDataSet* ds = GetDataSource();
    if (ds && (!ds->active() || ds->currentViewRow() < 0)) return;
    if (m_col < m_fixedCols || m_col >= GetColCount()) return;
    if (!m_editor) m_editor = new TVantInplaceEdit(this, m_view->viewport());
    if (!m_editor->isVisible()) m_editor->UpdateContents();
    m_editor->show();
    PlaceEditor();
    m_editor->setFocus();
}

// The focus goes back to the view before the editor hides: a focused widget that hides hands
// the focus on as a Tab would, and the view takes that Tab as a move to the next column.
// An editor on a page out of sight is hidden too: it would come back with the page.
void TVantDBGrid::HideEditor() {
    if (!m_editor || m_editor->isHidden()) return;
    m_editor->CloseUp(false);
    if (m_editor->isAncestorOf(QApplication::focusWidget())) m_view->setFocus();
    m_editor->hide();
}

void TVantDBGrid::PlaceEditor() {
    if (!EditorVisible()) return;
    const QModelIndex index = m_view->currentIndex();
    const QRect r = m_view->visualRect(index);
    if (!index.isValid() || r.isEmpty()) return m_editor->setGeometry(QRect(-1000, -1000, 10, 10));
    m_editor->setGeometry(r.adjusted(0, 0, -1, -1));
}

// EditCanModify: the first change of the text puts the record into edit state.
void TVantDBGrid::EditorModified() {
    db::TDataSet* ds = GetDataSource();
    if (!ds || ds->isEditing()) return;
    try {
        ds->edit();
    } catch (const db::SqlError&) {
        // A record that cannot be edited: UpdateData reports it when the text is written.
    }
}

// Focus leaving the grid: a new record nobody typed into is dropped, an edit is written.
void TVantDBGrid::EditorLeft() {
    db::TDataSet* ds = GetDataSource();
    if (!ds || !ds->active() || m_updatingData) return;
    if (ds->state() == db::TDataSet::State::Insert && !ds->modified() &&
        !(m_editor && m_editor->Modified())) {
        ds->cancel();
        return;
    }
    // A refused text: back to the editor that holds it, so that the user can mend it.
    if (!UpdateData()) EditorVisible() ? m_editor->setFocus() : m_view->setFocus();
}

void TVantDBGrid::FillPickList() {
    if (OnFillPickList) OnFillPickList(this);
    TVantDataColumn* column = GetSelectedColumn();
    db::TDataSet* ds = GetDataSource();
    if (!column || column->PickListSQL.isEmpty() || !ds || !ds->connection()) return;
    TVantPickList& list = column->EnsurePickList();
    list.Clear();
    RunShowingMessage([&] {
        db::Statement st(*ds->connection(), column->PickListSQL);
        while (st.step())
            list.Add(st.columnText(1), st.columnInt(0));
    });
}

void TVantDBGrid::EditButtonClick() {
    // Only the tab knows what the button picks; without its handler there is nothing to show.
    if (OnEditButtonClick) OnEditButtonClick(this);
}

// Every other column that writes the same key field shows the text of the new key.
void TVantDBGrid::syncSharedKeyColumns(const TVantDataColumn& source, int key) {
    for (const auto& column : m_columns) {
        if (column.get() == &source ||
            column->KeyFieldName.compare(source.KeyFieldName, Qt::CaseInsensitive) != 0)
            continue;
        db::TField* f = column->Field.GetField();
        const int at = key && column->PickList ? column->PickList->IndexOfKey(key) : -1;
        if (f) {
            if (at >= 0)
                f->setAsString(column->PickList->Items[size_t(at)].Text);
            else if (key == 0 || column->PickList)
                f->clear();
        } else if (key == 0 || at < 0) {
            column->Field.SetText(QStringLiteral("0"));
        }
    }
}

bool TVantDBGrid::UpdateData() {
    if (!m_editor || !m_editor->Modified() || m_updatingData) return true;
    TVantDataColumn* column = GetSelectedColumn();
    if (!column) return true;
    QScopedValueRollback guard(m_updatingData, true);
    const QString text = m_editor->Text();
    EditText = text;
    db::TDataSet* ds = GetDataSource();
    TVantField& field = column->Field;
    if (!ds) {
        SetCells(m_col, GetRow(), text);
        m_editor->SetModified(false);
        return true;
    }
    QString refusal;
    const db::FieldNamedAs named(field.GetField(), ColumnName(m_col));
    try {
        if (!ds->isEditing()) ds->edit();
        db::TField* keyField = column->KeyFieldName.isEmpty() ? nullptr : ds->findField(column->KeyFieldName);
        int key = 0;
        if (column->PickList) {
            if (column->PickList->IsEmpty()) FillPickList();
            const ListedText listed = ListedTextOf(m_col, text);
            const int at = listed.item;
            if (!listed.refusal.isEmpty()) {
                refusal = listed.refusal;
            } else if (at < 0) {
                if (field.GetField())
                    field.GetField()->clear();
                else
                    field.SetText(QStringLiteral("0"));
            } else {
                key = column->PickList->Items[size_t(at)].Key;
                field.SetText(column->PickList->Items[size_t(at)].Text);
            }
        } else if (field.GetKind() == VantKind::Lookup) {
            db::TField* ownKey = ds->findField(field.GetKeyFields());
            if (text.trimmed().isEmpty()) {
                if (ownKey && !ownKey->required()) ownKey->clear();
            } else if (field.GetLookupDataSet() && ownKey) {
                const TVantLookupItems items = field.GetLookupItems();
                const int at = IndexOfListItem(items.Texts, text);
                if (at < 0)
                    refusal = notInList(*column, text);
                else
                    ownKey->setValue(items.Keys[size_t(at)]);
            }
        } else {
            // A number is judged as its editor says it was entered: an edit of the value as shown,
            // which may keep the decimals that value has beyond the edit format, or a new value,
            // which may not; the key filter asks the editor alike.
            const db::TField* f = field.GetField();
            if (f && f->isNumeric()) refusal = f->valueOfText(text, m_editor->EnteredAs(text, false)).refusal;
            if (refusal.isEmpty()) field.SetText(text);
        }
        if (refusal.isEmpty() && keyField) {
            if (key)
                keyField->setAsInteger(key);
            else
                keyField->clear();
            syncSharedKeyColumns(*column, key);
        }
    } catch (const db::SqlError& e) {
        refusal = ErrorText(e);
    }
    if (!refusal.isEmpty()) {
        // The text stays in the editor so that the user can correct it.
        ShowMessage(refusal, AppMsg::Error);
        if (EditorVisible()) m_editor->setFocus();
        return false;
    }
    m_editor->SetModified(false);
    return true;
}

void TVantDBGrid::PickListText(const QString& text, int item) {
    TVantDataColumn* column = GetSelectedColumn();
    db::TDataSet* ds = GetDataSource();
    if (!column || !column->PickList || item < 0 || item >= column->PickList->Count() ||
        column->Field.GetReadOnly())
        return;
    QScopedValueRollback guard(m_updatingData, true);
    if (!RunShowingMessage([&] {
            if (ds && !ds->isEditing()) ds->edit();
            EditText = text;
            column->Field.SetText(text);
            const int key = column->PickList->Items[size_t(item)].Key;
            if (!column->KeyFieldName.isEmpty() && ds) {
                if (db::TField* keyField = ds->findField(column->KeyFieldName)) {
                    if (key)
                        keyField->setAsInteger(key);
                    else
                        keyField->clear();
                }
                syncSharedKeyColumns(*column, key);
            }
        }))
        return;
    m_editor->SetText(text);
}

void TVantDBGrid::PickLookupKey(const QVariant& key) {
    TVantDataColumn* column = GetSelectedColumn();
    db::TDataSet* ds = GetDataSource();
    if (!column || !ds || !column->Field.GetField()) return;
    db::TField* ownKey = ds->findField(column->Field.GetKeyFields());
    if (!ownKey || ownKey->readOnly()) return;
    {
        QScopedValueRollback guard(m_updatingData, true);
        if (!RunShowingMessage([&] {
                if (!ds->isEditing()) ds->edit();
                ownKey->setValue(key);
            }))
            return;
    }
    m_editor->UpdateContents();
}

// The key filter: a key is let through while the text it makes may still become a value of the
// field (TField::refusalOfTextBegun); the value itself is judged when it is written. A text field
// stops at its width without a word, as a box of limited length does; a refused number is worded
// by the field's own rule, as a refused paste is.
bool TVantDBGrid::EditorKeyPress(QChar key) {
    TVantDataColumn* column = GetSelectedColumn();
    db::TField* f = column ? column->Field.GetField() : nullptr;
    if (!f || !m_editor || key == u'\b' || key == u'\n' || key == u'\r') return true;
    const QLineEdit* edit = m_editor->LineEdit();
    QString text = edit->text();
    int caret = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        caret = edit->selectionStart();
        text.remove(caret, edit->selectedText().size());
    }
    text.insert(caret, key);
    const db::FieldNamedAs named(f, ColumnName(m_col));
    const QString refusal = f->refusalOfTextBegun(text, m_editor->EnteredAs(text, true));
    if (refusal.isEmpty()) return true;
    if (f->dataType() != db::FieldType::String) ShowMessage(refusal, AppMsg::Error);
    return false;
}
