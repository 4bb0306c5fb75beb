/*
 * Turns a chain of condition frames into one SQL term and its parameter values. The frames are
 * created once, linked to one another by Next, and call back here for a column's SQL expression
 * and when a choice changes. SetGrid has to bind them to a grid before the dialog is of use. OK
 * goes through done, which lets the dialog close only after BuildFilterText has succeeded, so the
 * caller finds FilterText and FilterParams ready.
 */
#include "common/dialogs/formFilter.h"

#include "common/db/Field.h"
#include "common/db/Schema.h"
#include "common/dialogs/frameFilter.h"
#include "common/ui/AppMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFilter* frmFilter = nullptr;

TfrmFilter::TfrmFilter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Фильтр"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the dialog fits the shown frames
    layout->setSpacing(2);
    for (int i = 0; i < kFrameCount; ++i) {
        auto* frame = new TfrFilter(this);
        frame->setObjectName(QStringLiteral("frFilter%1").arg(i));
        // The lambda looks into m_columnSql when it is called, so a map given later by SetGrid
        // reaches frames made here. A field without an entry is tested by its quoted name.
        frame->ColumnSql = [this](const db::TField& field) {
            return m_columnSql.value(field.fieldName(), db::quoteIdentifier(field.fieldName()));
        };
        frame->OnChoice = [this] { UpdateOkButton(); };
        // The first frame stays shown; the others start hidden and are linked from the one before.
        if (i > 0) {
            frame->hide();
            Frames[std::size_t(i - 1)]->Next = frame;
        }
        Frames[std::size_t(i)] = frame;
        layout->addWidget(frame);
    }
    frFilter0 = Frames.front();
    Frames.back()->MakeLast();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    static_cast<QFrame*>(Panel1)->setFrameShape(QFrame::Panel);
    static_cast<QFrame*>(Panel1)->setFrameShadow(QFrame::Sunken);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setEnabled(false);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addWidget(Panel1);
    // The panel is made after the frames, to stand below them in the layout, so they get their
    // pointer to it in a second pass.
    for (TfrFilter* frame : Frames)
        frame->ButtonPanel = Panel1;

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFilter::SetGrid(TVantDBGrid* grid, const QHash<QString, QString>& columnSql) {
    // The map goes in before the binding, so that a frame asking for a column's expression
    // meanwhile gets the new one.
    m_columnSql = columnSql;
    for (TfrFilter* frame : Frames)
        frame->BindGrid(grid);
    UpdateOkButton();
}

void TfrmFilter::SetStopFieldName(const QString& fieldName) {
    for (TfrFilter* frame : Frames)
        frame->StopFieldName = fieldName;
}

void TfrmFilter::UpdateOkButton() {
    bool complete = true;
    // isHidden tells whether the frame itself was hidden. isVisible would be false for all frames
    // while the dialog is closed, and OK would come out enabled.
    for (const TfrFilter* frame : Frames)
        if (!frame->isHidden() && !frame->HasColumnAndOperator()) complete = false;
    BitBtn1->setEnabled(complete);
}

void TfrmFilter::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateOkButton();
    if (QWidget* owner = parentWidget()) move(owner->window()->geometry().center() - rect().center());
}

bool TfrmFilter::BuildFilterText() {
    QString text;
    QVariantList params;
    for (TfrFilter* frame : Frames) {
        if (frame->isHidden()) continue;
        const db::FilterCondition condition = frame->GetCondition();
        if (!condition.ok()) {
            // A failed condition without a reason text just keeps the dialog open, with no
            // message.
            if (!condition.refusal.isEmpty()) {
                AppMessageBox(frame->cbFields->currentText() + QStringLiteral(": ") + condition.refusal,
                              AppMsg::Error);
                (frame->cbData->isHidden() ? static_cast<QWidget*>(frame->dt) : frame->cbData)->setFocus();
            }
            // The results are assigned after the loop, so a failure here leaves the previous
            // filter as it was.
            return false;
        }
        text += condition.sql;
        // Values are added in the order of their conditions, since each '?' is matched by
        // position.
        params += condition.params;
        // A connector is written only when a shown frame follows, so the term cannot end in one.
        // Conditions A, B, C joined by "И" and then "ИЛИ" give "(A AND B OR C)", read as A and B
        // together, or C.
        if (frame->cbNext->isChecked() && frame->Next && !frame->Next->isHidden())
            text += frame->JoinsWithOr() ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
    }
    // The connectors keep the engine's order (AND before OR) inside the one term.
    FilterText = u'(' + text + u')';
    FilterParams = params;
    return true;
}

void TfrmFilter::done(int result) {
    // Both buttons end here; a cancelled dialog skips the building and keeps the last filter.
    if (result == QDialog::Accepted && !BuildFilterText()) return; // stays open
    QDialog::done(result);
}
