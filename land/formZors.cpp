/*
 * Lists the land users under an address in a grid and lets them be added, renamed, moved to
 * another address, deleted and exported. A change in the address frame runs ReloadData, which
 * reopens the data set held by dm and returns to the row that was current. Additions and address
 * changes go through that data set, while deletions go straight to the connection and are followed
 * by a reopening. The writing commands check the connection and RestrictedMode themselves and do
 * not rely on IdleUpdate having disabled their buttons. LoadTable builds the grid once the data
 * set is open; the export needs it.
 */
#include "land/formZors.h"

#include "common/core/Plural.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/exchange/SaveExcel.h"
#include "common/dialogs/SettlementChoice.h"
#include "common/exchange/SheetSetups.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/SoilLinks.h"
#include "land/TabGrid.h"
#include "land/TreeWalk.h"
#include "land/WndMain.h"
#include "land/formWhatDistrictToExcel.h"

#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TfrmZors* frmZors = nullptr;

namespace {

constexpr TabGridColumn kColumns[] = {{"No"}, {"Name"}, {"KLADRAddress"}};
// Counted from 0 in kColumns; LoadTable and the export both address the column by this number.
constexpr int kAddressColumn = 2;

bool connected() {
    return dm && dm->IsConnected();
}

// Null only when dm is null, so the result may be used after connected() has returned true.
db::TDataSet* landUsers() {
    return dm ? dm->adsZors : nullptr;
}

} // namespace

TfrmZors::TfrmZors(QWidget* parent) : TTabForm(parent) {
    setObjectName(QStringLiteral("frmZors"));
    setWindowTitle(QStringLiteral("Землепользования"));
    ToolBar = CreateTabToolBar(this);
    CreateToolBar();
    // Only the first instance is registered, and the destructor clears the pointer only for that
    // same instance.
    if (!frmZors) frmZors = this;
    if (WndMain) WndMain->DockForm(LandForm::Zors, this);
}

TfrmZors::~TfrmZors() {
    if (frmZors == this) frmZors = nullptr;
}

void TfrmZors::CreateToolBar() {
    tbAddZor = AddToolBarButton(ToolBar, QStringLiteral("tbAddZor"), QStringLiteral("Добавить землепользование"),
                                QStyle::SP_FileDialogNewFolder);
    tbEditZor = AddToolBarButton(ToolBar, QStringLiteral("tbEditZor"), QStringLiteral("Редактировать таблицу"),
                                 QStyle::SP_FileDialogDetailedView, true);
    tbDeleteZor = AddToolBarButton(ToolBar, QStringLiteral("tbDeleteZor"), QStringLiteral("Удалить землепользование"),
                                   QStyle::SP_DialogDiscardButton);
    tbDelBreakLinks = AddToolBarButton(ToolBar, QStringLiteral("tbDelBreakLinks"),
                                       QStringLiteral("Удалить землепользования несвязанные с участками"),
                                       QStyle::SP_TrashIcon);
    ToolBar->addSeparator();
    frmKLADR = new TfrmKLADR(ToolBar);
    frmKLADR->setObjectName(QStringLiteral("frmKLADR"));
    frmKLADR->setMinimumWidth(260);
    frmKLADR->OnChange = [this](TfrmKLADR*, const QString&, const QString&) { AddressChanged(); };
    AddToolBarFrame(ToolBar, frmKLADR);
    ToolBar->addSeparator();
    tbExportExcel = AddToolBarButton(ToolBar, QStringLiteral("tbExportExcel"),
                                     QStringLiteral("Выгрузить данные в Excel"), QStyle::SP_ArrowUp);
    // The clicked signal is not emitted by setChecked, so adding a land user or leaving edit mode
    // can set tbEditZor without running tbEditZorClick.
    connect(tbAddZor, &QToolButton::clicked, this, [this] { tbAddZorClick(); });
    connect(tbEditZor, &QToolButton::clicked, this, [this] { tbEditZorClick(); });
    connect(tbDeleteZor, &QToolButton::clicked, this, [this] { tbDeleteZorClick(); });
    connect(tbDelBreakLinks, &QToolButton::clicked, this, [this] { tbDelBreakLinksClick(); });
    connect(tbExportExcel, &QToolButton::clicked, this, [this] { tbExportExcelClick(); });
}

// --- protocol ----------------------------------------------------------------------------------

void TfrmZors::LoadTable() {
    // Once Grid is set further calls do nothing; while the data set is closed Grid stays null and
    // a later call can build it.
    if (!connected() || Grid || !landUsers()->active()) return;
    Grid = CreateTabGrid(this, QStringLiteral("DBZors"), landUsers(), kColumns, {2, 0, 24});
    // The address is chosen through the column's button only: the text takes no keys.
    Grid->Column(kAddressColumn).ButtonStyle = 1;
    // Only the displayed address is locked. ChangeAddress writes the code behind it into the
    // separate KLADR field, which stays writable.
    Grid->Column(kAddressColumn).Field.SetReadOnly(true);
    Grid->OnEditButtonClick = [this](TVantDBGrid* grid) { GridEditButtonClick(grid); };
    // The opening read the rows before the region tree was built: the addresses are read again.
    ReopenDataSet(landUsers());
}

void TfrmZors::LeaveEditMode() {
    tbEditZor->setChecked(false);
    SetGridEditMode(Grid, false);
}

// With no connection there is nothing to post and the tab may be left; otherwise a refused post
// keeps the user here.
bool TfrmZors::CanLeave() {
    return !connected() || PostGridEdit(Grid);
}

void TfrmZors::FormHide() {
    if (connected()) LeaveEditMode();
}

void TfrmZors::IdleUpdate() {
    // A restricted user browses only.
    const bool mayWrite = connected() && !RestrictedMode();
    for (QToolButton* button : {tbAddZor, tbEditZor, tbDeleteZor, tbDelBreakLinks})
        button->setEnabled(mayWrite);
}

void TfrmZors::ReloadData() {
    db::TDataSet* ds = landUsers();
    if (!connected()) return;
    // Editing ends first, so the row being edited is dealt with before the data set closes and
    // before its key is read below.
    LeaveEditMode();
    WaitCursor wait;
    QStringList where;
    QVariantList params;
    AddKLADRCondition(QStringLiteral("KLADR"), frmKLADR->GetKLADR(), where, params);
    // The key has to be read while the old rows are still open. A closed data set gives a null
    // key, and then no row is looked for afterwards.
    const QVariant id = ds->active() ? ds->currentKey() : QVariant();
    if (!RunShowingError([&] {
            ds->close();
            // The conditions follow the WHERE directly, so AddKLADRCondition has to supply at
            // least one, with its values in the order of the placeholders.
            ds->setCommandText(
                QStringLiteral("SELECT * FROM Zors WHERE ") + where.join(QStringLiteral(" AND ")), params);
            ds->open();
        }))
        return;
    if (!id.isNull()) ds->locateKey(id.toLongLong());
}

void TfrmZors::AddressChanged() {
    ReloadData();
}

// --- add, edit, delete -------------------------------------------------------------------------

void TfrmZors::tbAddZorClick() {
    db::TDataSet* ds = landUsers();
    if (!connected() || RestrictedMode() || !ds->active() || !PostGridEdit(Grid)) return;
    // Stored at once with the frame's code; the user types the name next.
    try {
        ds->append();
        // The code of the frame puts the new land user under the address on display, so it is
        // still listed after a reload.
        ds->fieldByName(QStringLiteral("KLADR"))->setValue(frmKLADR->GetKLADR());
        ds->post();
    } catch (const db::SqlError& e) {
        // Drops the appended row before the message appears, so the grid is not left with a row
        // that was not stored.
        ds->cancel();
        ShowError(e);
        return;
    }
    tbEditZor->setChecked(true);
    SetGridEditMode(Grid, true);
    // Column 1 is Name, the one value the new row still lacks.
    if (Grid) Grid->SetCol(1);
}

// When this runs the button has already flipped, so isChecked() tells what the user asks for.
// Switching on without a connection or rights is undone; switching off succeeds only if the
// pending edit can be posted.
void TfrmZors::tbEditZorClick() {
    if (tbEditZor->isChecked() && (!connected() || RestrictedMode()))
        tbEditZor->setChecked(false);
    else if (!SetGridEditMode(Grid, tbEditZor->isChecked()))
        tbEditZor->setChecked(true); // the pending edit was refused: the grid stays in editing
}

void TfrmZors::tbDeleteZorClick() {
    db::TDataSet* ds = landUsers();
    if (!connected() || RestrictedMode() || !ds->active() || ds->currentKey().isNull()) return;
    // Kept as a number from here on, because the cancel and the reopening below may change the
    // current row.
    const qint64 id = ds->currentKey().toLongLong();
    db::Connection& connection = dm->ADOKadastrConnection;
    int plots = 0;
    int soils = 0;
    // The links are counted before the question, since their numbers are part of it. If counting
    // fails, nothing is asked or deleted.
    if (!RunShowingError([&] {
            plots = LinkedPlotCount(connection, id);
            soils = LandUserSoilCount(connection, id);
        }))
        return;
    // The long question appears as soon as one of the counts is above zero and then names both: 3
    // plots and 0 soils give a sum of 3 and a text with 3 and 0. Only 0 and 0 give the short one.
    const QString question =
        plots + soils > 0 ? QStringLiteral("При удалении указанного землепользования будут удалены\r\n") +
                                PlotsNoun().counted(plots) + QStringLiteral(" по 1 ВР и ") +
                                SoilVariantsNoun().counted(soils) +
                                QStringLiteral(".\r\n\r\nПродолжить удаление выделенной записи?")
                          : QStringLiteral("Вы действительно хотите удалить выделенную запись?");
    if (AppMessageBox(question, AppMsg::Question) == AppMsg::No) return;
    // A pending edit is dropped and not posted, as its row is about to go.
    ds->cancel();
    // The deletion and the reopening share one error guard: if either fails, the message is shown
    // and MarkTablesChanged is not reached.
    if (!RunShowingError([&] {
            DeleteLandUser(connection, id);
            ReopenDataSet(ds);
        }))
        return;
    // The plots of the land user lost their link.
    if (plots > 0) MarkTablesChanged();
    if (Grid && Grid->isVisible()) Grid->setFocus();
}

void TfrmZors::tbDelBreakLinksClick() {
    // A pending edit is posted first, and a refused one stops the command before the question.
    if (!connected() || RestrictedMode() || !PostGridEdit(Grid)) return;
    if (AppMessageBox(QStringLiteral("Вы действительно хотите удалить несвязанные с участками землепользования?"),
                      AppMsg::Question) == AppMsg::No)
        return;
    int deleted = 0;
    if (!RunShowingError([&] {
            WaitCursor wait;
            // The range is the address code of the frame, not the selected row, so the deletion
            // covers the same address as the list.
            deleted = DeleteUnlinkedLandUsers(dm->ADOKadastrConnection, frmKLADR->GetKLADR());
        }))
        return;
    // Reloading through the query also returns to the current land user if it was not among the
    // deleted ones.
    ReloadData();
    // The result is reported even when nothing was deleted, with a count of 0.
    AppMessageBox(RecordsNoun().countedAfter(Participle(QStringLiteral("Удален")), deleted) + u'.',
                  AppMsg::Information);
}

// --- address of a land user ----------------------------------------------------------------------

void TfrmZors::GridEditButtonClick(TVantDBGrid* grid) {
    // With an empty region tree there is nothing to choose from, so the button does nothing.
    if (!frmTreeKLADR || frmTreeKLADR->NodeCount() == 0 || RestrictedMode()) return;
    // The tree opens for the row's present code. The choice comes back later through the callback,
    // which is why ChangeAddress checks the connection, rights and current row again.
    ShowTreeUnderCell(grid, landUsers()->fieldByName(QStringLiteral("KLADR"))->asString(),
                      [this](const QString& code) { ChangeAddress(frmTreeKLADR, code, QString()); });
}

void TfrmZors::ChangeAddress(TfrmTreeKLADR*, const QString& code, const QString&) {
    db::TDataSet* ds = landUsers();
    if (!connected() || RestrictedMode() || !ds->active() || ds->currentKey().isNull()) return;
    // An edit is started only from browsing. A row already being edited or added keeps the values
    // typed so far and takes the new code along with them.
    if (ds->state() == db::TDataSet::State::Browse) ds->edit();
    // The code is only set, not posted: it is stored with the rest of the row and is lost if the
    // edit is cancelled.
    ds->fieldByName(QStringLiteral("KLADR"))->setValue(code);
}

// --- Excel -----------------------------------------------------------------------------------

void TfrmZors::tbExportExcelClick() {
    db::TDataSet* ds = landUsers();
    if (!connected() || !Grid || !PostGridEdit(Grid)) return;
    // A step of the walk changes the address frame, and the callback reloads the list for the new
    // district.
    TreeWalk walk(frmKLADR, [this](const QString&) { AddressChanged(); });
    if (walk.AtRegion()) {
        // At the region the dialog is not shown and the choice is set to 0, the current table
        // alone.
        if (frmWhatDistrictToExcel) frmWhatDistrictToExcel->SetItemIndex(0);
    } else if (!frmWhatDistrictToExcel || frmWhatDistrictToExcel->exec() != QDialog::Accepted) {
        return;
    }
    // AtRegion() is tested first because the dialog may be null there. Item 1 is the choice that
    // goes on through the districts.
    const bool allDistricts = !walk.AtRegion() && frmWhatDistrictToExcel->ItemIndex() == 1;
    ds->disableControls();
    // The address column has a special width during the export; the loop at the end gives every
    // column its regular width again.
    Grid->SetColWidth(kAddressColumn, -1);
    QString folder;
    // One workbook per district that has land users, into the folder chosen for the first.
    for (bool first = true;; first = false) {
        if (!first) ReloadData();
        if (ds->recordCount() > 0) {
            const QString name = CleanFileName(QStringLiteral("Почвенные разности (") + frmKLADR->GetAddress() + u')');
            // A false result stops all remaining districts but still passes through the restoring
            // of widths and controls below.
            if (!ExportGridToExcel(name, Grid, folder, SetupZorsSheet)) break;
            folder = LastExcelExportFolder();
        }
        // Next() moves the address, so it is called only when all districts were asked for; false
        // from it means that none is left.
        if (!allDistricts || !walk.Next()) break;
    }
    // Widths are computed anew from each field's display width: 24 characters at a character width
    // of 8 give 192.
    for (int col = 0; col < Grid->GetColCount(); ++col)
        Grid->SetColWidth(col, Grid->CharWidth() * Grid->Column(col).Field.GetDisplayWidth());
    // Pairs with disableControls above. Every exit from the loop is a break, so the grid is
    // connected to the data again in each case.
    ds->enableControls();
}
