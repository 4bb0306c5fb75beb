/*
 * Keeps a line edit and one dataset field in step, in both directions. Dataset signals lead to
 * Refresh, which overwrites the edit; typing leads to TextEdited, which stores a string at once
 * and marks any other text as pending until UpdateRecord. Two flags keep these paths apart:
 * m_writing holds off recordChanged during the edit's own writes, and m_pending keeps an unstored
 * text when the dataset leaves edit state.
 */
#include "common/ui/DBEdit.h"

#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/db/SqlError.h"
#include "common/ui/ErrorMessage.h"

#include <algorithm>

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::TextEdited);
    connect(this, &QLineEdit::editingFinished, this, &TDBEdit::EditingFinished);
}

void TDBEdit::SetDataField(db::TDataSet* dataSet, const QString& fieldName) {
    if (m_dataSet) disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    m_fieldName = fieldName;
    if (dataSet) {
        connect(dataSet, &db::TDataSet::dataSetChanged, this, &TDBEdit::Refresh);
        connect(dataSet, &db::TDataSet::dataSetScrolled, this, &TDBEdit::Refresh);
        connect(dataSet, &db::TDataSet::stateChanged, this, [this] {
            if (m_dataSet && !m_dataSet->isEditing() && !m_pending) Refresh();
        });
        // A null field counts as a change to the whole record. The edit's own writes are skipped,
        // since Refresh would reset the text while the user types.
        connect(dataSet, &db::TDataSet::recordChanged, this, [this](db::TField* field) {
            if (!m_writing && (!field || field == Field())) Refresh();
        });
    }
    Refresh();
}

db::TField* TDBEdit::Field() const {
    return m_dataSet ? m_dataSet->findField(m_fieldName) : nullptr;
}

void TDBEdit::Refresh() {
    m_pending = false;
    db::TField* field = Field();
    const bool hasRecord = field && m_dataSet->active() && (m_dataSet->recordCount() > 0 || m_dataSet->isEditing());
    // The limit is set before the text, which a shorter old limit would cut. For a field size of
    // 25, MaxLength 10 gives 10 and MaxLength 40 gives 25.
    if (field && field->dataType() == db::FieldType::String && field->size() > 0)
        setMaxLength(MaxLength > 0 ? std::min(MaxLength, field->size()) : field->size());
    setText(hasRecord ? field->text() : QString());
    // A long value shows from its start, as it is read, not its tail.
    if (!hasFocus()) setCursorPosition(0);
}

void TDBEdit::TextEdited(const QString& text) {
    db::TField* field = Field();
    if (!field || !m_dataSet->active()) return;
    m_writing = true;
    try {
        if (!m_dataSet->isEditing()) m_dataSet->edit();
        if (field->dataType() == db::FieldType::String)
            field->setText(text);
        else
            m_pending = true;
    } catch (const std::exception& e) {
        m_writing = false;
        ShowError(e);
        return;
    }
    m_writing = false;
}

void TDBEdit::UpdateRecord() {
    if (!m_pending) return;
    db::TField* field = Field();
    if (!field) return;
    m_writing = true;
    const db::FieldNamedAs named(field, Label);
    try {
        if (!m_dataSet->isEditing()) m_dataSet->edit();
        field->setText(text());
    } catch (...) {
        // m_pending stays set, so the next call tries the same text again.
        m_writing = false;
        throw;
    }
    m_writing = false;
    m_pending = false;
}

bool TDBEdit::UpdateRecordOrRevert() {
    try {
        UpdateRecord();
        return true;
    } catch (const db::SqlError&) {
        // Refresh also clears m_pending, so the refused text is not tried again.
        Refresh();
        return false;
    }
}

void TDBEdit::EditingFinished() {
    try {
        UpdateRecord();
    } catch (const db::SqlError&) {
        // The text stays pending, as typed: the form's next write of the record refuses it in
        // words (UpdateRecord throws again there).
    }
}
