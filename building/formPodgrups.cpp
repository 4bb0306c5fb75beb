/*
 * Edits the sub-groups in place and lends the same tab to a modal picker. The tool bar leads to
 * append, edit mode and delete on adtPodgrups, the data set that tab and picker share. While the
 * picker holds the tab, the tab is put in browse mode; the mode it had comes back afterwards. A
 * pending row must be posted before either is left, and the picker reads the chosen number before
 * its base closes, because giving the tab back drops the filter and can change the current row.
 */
#include "building/formPodgrups.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/WindowMain.h"
#include "common/core/Plural.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Transaction.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TfrmPodgrups* frmPodgrups = nullptr;
TfrmPodgrups2* frmPodgrups2 = nullptr;

TfrmPodgrups::TfrmPodgrups(QWidget* parent) : TTabForm(parent) {
    setObjectName(QStringLiteral("frmPodgrups"));
    ToolBar2 = CreateTabToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    tbAdd = AddToolBarButton(ToolBar2, "tbAdd", "Добавить подгруппу", QStyle::SP_FileDialogNewFolder);
    tbEdit = AddToolBarButton(ToolBar2, "tbEdit", "Редактировать таблицу подгрупп", QStyle::SP_FileDialogDetailedView,
                              true);
    tbEdit->setChecked(true);
    tbDelete = AddToolBarButton(ToolBar2, "tbDelete", "Удалить подгруппу", QStyle::SP_TrashIcon);
    ToolButton6 = ToolBar2->addSeparator();
    tbEnter = AddToolBarButton(ToolBar2, "tbEnter", "Выбрать подгруппу", QStyle::SP_DialogOkButton);
    SetPickerControls(false);

    connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(tbDelete); });
    connect(tbEnter, &QToolButton::clicked, this, [this] { tbEnterClick(); });
    if (!frmPodgrups) frmPodgrups = this;
    if (WndMain) WndMain->DockForm(BuildingForm::Podgrups, this);
}

TfrmPodgrups::~TfrmPodgrups() {
    if (frmPodgrups == this) frmPodgrups = nullptr;
}

bool TfrmPodgrups::connected() const {
    return dm && dm->IsConnected();
}

bool TfrmPodgrups::mayWrite() const {
    return !RestrictedMode();
}

void TfrmPodgrups::SetPickerControls(bool shown) {
    // A tool bar governs an added widget through its action, so hiding the button itself would not
    // be reliable. The separator is already an action; the one standing for tbEnter has to be
    // looked up.
    ToolButton6->setVisible(shown);
    for (QAction* action : ToolBar2->actions())
        if (ToolBar2->widgetForAction(action) == tbEnter) action->setVisible(shown);
}

void TfrmPodgrups::LoadTable() {
    // A grid already built is left alone. With the data set closed there are no fields to bind, so
    // Grid stays null and a later call can still build it.
    if (!connected() || Grid || !dm->adtPodgrups->active()) return;
    db::TDataSet* ds = dm->adtPodgrups;
    Grid = new TVantDBGrid(this);
    Grid->setObjectName(QStringLiteral("DBPodgrups"));
    layout()->addWidget(Grid);
    Grid->SetColCount(2);
    Grid->SetDefaultRowHeight(18);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->Header.TitleRow = 0;
    Grid->SetRowHeight(0, 24);
    TGridOptions options = Grid->OptionsCopy | goTabs | goDrawFocusSelected | goColSizing;
    options &= ~TGridOptions(goRangeSelect);
    Grid->SetOptions(options | goAlwaysShowEditor | goEditing);
    Grid->Column(0).Field.SetField(ds->fieldByName(QStringLiteral("PodgrNo")));
    Grid->Column(1).Field.SetField(ds->fieldByName(QStringLiteral("PodgrName")));
    Grid->SetDataSource(ds);
    // Widths follow the field's display width: 10 characters at 7 pixels each give a column of 70
    // pixels.
    for (int col = 0; col < 2; ++col)
        Grid->SetColWidth(col, Grid->CharWidth() * Grid->Column(col).Field.GetDisplayWidth());
    Grid->OnDblClick = [this](TVantDBGrid*) { GridDblClick(); };
    // Built while the opening waits for its login: the grid takes the tab's mode, which the
    // account then settled follows.
    SetGridEditMode(Grid, tbEdit->isChecked());
}

void TfrmPodgrups::IdleUpdate() {
    // A restricted user sees the sub-groups and picks one, but changes none.
    const bool write = connected() && mayWrite();
    tbAdd->setEnabled(write);
    tbEdit->setEnabled(write);
    // The order matters: without a connection write is false, and dm is not touched.
    tbDelete->setEnabled(write && dm->adtPodgrups->active() && dm->adtPodgrups->recordCount() > 0);
    if (!Grid) return;
    Grid->SetRestricted(!write);
    // The test of goEditing spares a grid that is browsing already from being switched at each
    // idle pass.
    if (!write && Grid->OptionsCopy.testFlag(goEditing)) SetGridEditMode(Grid, false);
}

bool TfrmPodgrups::CanLeave() {
    return !connected() || PostGridEdit(Grid);
}

void TfrmPodgrups::tbAddClick() {
    if (!connected() || !Grid || !mayWrite()) return;
    tbEdit->setChecked(true);
    // A refused switch ends the add before any row is appended.
    if (!SetGridEditMode(Grid, true)) return;
    dm->adtPodgrups->append();
    Grid->SetCol(0);
    Grid->setFocus();
}

void TfrmPodgrups::tbEditClick() {
    if (!connected()) return;
    // When leaving edit mode is refused, the grid goes on editing, so the button is pressed again
    // to agree with it.
    if (!SetGridEditMode(Grid, tbEdit->isChecked() && mayWrite())) tbEdit->setChecked(true);
}

void TfrmPodgrups::tbDeleteClick(QObject*) {
    if (!connected() || !mayWrite()) return;
    db::TDataSet* ds = dm->adtPodgrups;
    // A row being inserted is not in the table yet: dropping it needs neither a question nor SQL.
    if (ds->state() == db::TDataSet::State::Insert) {
        ds->cancel();
        return;
    }
    if (ds->recordCount() == 0) return;
    DeleteCurrent();
}

bool TfrmPodgrups::DeleteCurrent() {
    db::TDataSet* ds = dm->adtPodgrups;
    // A pending edit is settled first, so that the number read next belongs to a stored row; if
    // that fails, nothing is deleted.
    if (!ds->checkBrowseMode()) return false;
    const QVariant number = ds->fieldByName(QStringLiteral("PodgrNo"))->value();
    db::Connection& db = dm->ADOKadastrConnection;
    try {
        // The count only shapes the question: with 3 objects the user is told that their number
        // will be cleared, with 0 the short question stands alone.
        const qint64 count =
            db.scalar(QStringLiteral("SELECT COUNT(ID) FROM Buildings WHERE PodgrNo = ?"), {number}).toLongLong();
        QString question = QStringLiteral("Вы действительно хотите удалить выделенную запись?");
        // The objects stay: only their sub-group goes, so that no object keeps a number that
        // names nothing.
        if (count > 0)
            question =
                QStringLiteral("В таблице \"Объекты недвижимости\" эта подгруппа указана у ") +
                ObjectsAfterUNoun().counted(count) +
                QStringLiteral(".\r\nПри удалении выделенной записи номер подгруппы у них будет очищен, сами "
                               "объекты останутся.\r\n\r\n") +
                question;
        if (AppMessageBox(question, AppMsg::Question) == AppMsg::No) return false;
        // Bulk: every object of the sub-group is written.
        db::Transaction transaction(db, db::Transaction::Bulk);
        // Both statements share the transaction, so a failed delete does not leave the objects
        // without their number while the sub-group remains.
        db.execute(QStringLiteral("UPDATE Buildings SET PodgrNo = NULL WHERE PodgrNo = ?"), {number});
        db.execute(QStringLiteral("DELETE FROM Podgrups WHERE PodgrNo = ?"), {number});
        transaction.commit();
        // The SQL went past the data set, which would go on showing the deleted row until read
        // again.
        ds->requery();
    } catch (const db::SqlError& e) {
        ShowError(e);
        return false;
    }
    MarkTablesChanged(Grid);
    return true;
}

void TfrmPodgrups::tbEnterClick() {
    // On the plain tab a double click ends here as well and does nothing, since no picker is
    // visible.
    if (frmPodgrups2 && frmPodgrups2->isVisible()) frmPodgrups2->done(QDialog::Accepted);
}

void TfrmPodgrups::GridDblClick() {
    tbEnterClick();
}

// --- the picker ------------------------------------------------------------------------------

TfrmPodgrups2::TfrmPodgrups2(QWidget* parent) : TBorrowingDialog(parent) {
    setObjectName(QStringLiteral("frmPodgrups2"));
    setWindowTitle(QStringLiteral("Подгруппы по МУ"));
    setSizeGripEnabled(true);
    resize(779, 427);
    if (!frmPodgrups2) frmPodgrups2 = this;
}

TfrmPodgrups2::~TfrmPodgrups2() {
    // The tab is given back here because, once the base destructor runs, virtual calls no longer
    // reach Returned of this class.
    FormHide();
    if (frmPodgrups2 == this) frmPodgrups2 = nullptr;
}

QWidget* TfrmPodgrups2::BorrowedForm() const {
    return frmPodgrups;
}

void TfrmPodgrups2::Borrowed() {
    frmPodgrups->SetPickerControls(true);
    SavedEditMode = frmPodgrups->tbEdit->isChecked();
    // setChecked emits no clicked signal, so tbEditClick is called directly to switch the grid.
    // The mode must be saved before this line.
    frmPodgrups->tbEdit->setChecked(false);
    frmPodgrups->tbEditClick();
}

void TfrmPodgrups2::Returned() {
    frmPodgrups->SetPickerControls(false);
    if (dm) dm->adtPodgrups->setFilter(QString());
    frmPodgrups->tbEdit->setChecked(SavedEditMode);
    // tbEditClick checks the right to write again, so restoring a pressed button does not let a
    // restricted user edit.
    frmPodgrups->tbEditClick();
}

bool TfrmPodgrups2::FormCloseQuery() {
    return !frmPodgrups || PostGridEdit(frmPodgrups->Grid);
}

void TfrmPodgrups2::done(int result) {
    // A refused post returns before the base is told of the result, which keeps the dialog open.
    if (!FormCloseQuery()) return;
    // The choice is the row current now: closing gives the tab back with its whole table.
    const db::TDataSet* ds = dm ? dm->adtPodgrups : nullptr;
    PickedNo.reset();
    // Accepting an empty list leaves PickedNo empty, so the caller gets no number rather than a
    // wrong one.
    if (result == QDialog::Accepted && ds && ds->active() && ds->recNo() > 0)
        PickedNo = ds->fieldByName(QStringLiteral("PodgrNo"))->asInteger();
    TBorrowingDialog::done(result);
}

std::optional<int> TfrmPodgrups2::Pick() {
    // Cleared before the dialog is shown, so that an earlier choice cannot be returned again.
    PickedNo.reset();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return PickedNo;
}

std::optional<int> ChooseSubgroup() {
    return frmPodgrups2 ? frmPodgrups2->Pick() : std::nullopt;
}

void TfrmPodgrups2::closeEvent(QCloseEvent* event) {
    // Closing the window is stopped by ignoring the event, so the post is tried before the base
    // sees it.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TBorrowingDialog::closeEvent(event);
}
