/*
 * Builds the settlements tab on the shared tax-tab base: its toolbar and grid, its query and
 * totals rule, and the commands that add, readdress, delete and import settlements. Adding takes
 * two steps: the click posts an event, and WmTabAppend then stores a row and leaves it open for
 * editing. Address changes go through the current row of dm->adsPosels, while deletions run as SQL
 * statements in a transaction and the list is read again afterwards. The visibility of tbEnter is
 * the only record of picker mode, and the column layout depends on it.
 */
#include "land/formPosels.h"

#include "common/core/Kladr.h"
#include "common/core/Plural.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Transaction.h"
#include "common/dialogs/SettlementChoice.h"
#include "common/dialogs/formDeletePoselsQuestion.h"
#include "common/dialogs/formPosels2.h"
#include "common/exchange/SheetSetups.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppEvents.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"
#include "land/DataMode.h"
#include "land/ExcelImport.h"
#include "land/Function.h"
#include "land/WndMain.h"

#include <QAction>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TfrmPosels* frmPosels = nullptr;

namespace {

// The heading numbers are zero-based positions in the field list: 4 is Sbor, 10 is MinSCCost, 12
// is AVSCCost and 14 is MaxSCCost. GridBuilt also addresses columns 1 and 3 by position, so a
// field inserted before any of these means renumbering in both places. The static object is built
// on the first call and outlives the forms that refer to it.
const TTaxTab::GridLayout& poselsGrid() {
    static const TTaxTab::GridLayout layout{
        "DBPosels",
        LandForm::Posels,
        {"No", "KLADRAddress", "KLADR", "Name", "Sbor", "NewSbor", "ChangeRub", "ChangeRaz", "PoselsArea",
         "CountParcels", "MinSCCost", "MinNewSCCost", "AVSCCost", "AVNewSCCost", "MaxSCCost", "MaxNewSCCost"},
        {"KLADRAddress", "Name"},
        {{4, "Потенциал сбора земельного\r\nналога, руб."},
         {10, "Минимальный УПКС ЗУ, руб./м2"},
         {12, "Средний УПКС ЗУ, руб./м2"},
         {14, "Максимальный УПКС ЗУ, руб./м2"}},
        3,
        8,
        SetupPoselsSheet,
        false,
    };
    return layout;
}

db::Connection& connection() {
    return dm->ADOKadastrConnection;
}

} // namespace

TfrmPosels::TfrmPosels(QWidget* parent) : TTaxTab(poselsGrid(), parent) {
    setObjectName(QStringLiteral("frmPosels"));
    setWindowTitle(QStringLiteral("Населенные пункты"));
    tbAdd = AddButton(QStringLiteral("tbAdd"), QStringLiteral("Добавить населенный пункт"),
                      QStyle::SP_FileDialogNewFolder);
    tbEdit = AddButton(QStringLiteral("tbEdit"), QStringLiteral("Редактировать таблицу населенных пунктов"),
                       QStyle::SP_FileDialogDetailedView, true);
    tbEdit->setChecked(true);
    tbDelete =
        AddButton(QStringLiteral("tbDelete"), QStringLiteral("Удалить населенный пункт"), QStyle::SP_DialogDiscardButton);
    tbDeleteAll = AddButton(QStringLiteral("tbDeleteAll"), QStringLiteral("Удалить все населенные пункты"),
                            QStyle::SP_TrashIcon);
    AddFramesAndViewButtons();
    // Both separators are kept in members because SetPickerMode has to hide them together with the
    // buttons they divide.
    ToolButton3 = ToolBar->addSeparator();
    tbLoadExcel =
        AddButton(QStringLiteral("tbLoadExcel"), QStringLiteral("Загрузить данные из Excel"), QStyle::SP_ArrowDown);
    tbSaveExcel =
        AddButton(QStringLiteral("tbSaveExcel"), QStringLiteral("Выгрузить данные в Excel"), QStyle::SP_ArrowUp);
    ToolButton4 = ToolBar->addSeparator();
    tbGraph = AddButton(QStringLiteral("tbGraph"), QStringLiteral("Диаграммы"), QStyle::SP_FileDialogInfoView);
    tbEnter = AddButton(QStringLiteral("tbEnter"), QStringLiteral("Ввод населенного пункта"),
                        QStyle::SP_DialogApplyButton);
    // A widget in a QToolBar is shown and hidden through its action, not directly. Starting hidden
    // means that the tab starts outside picker mode.
    ToolBarAction(ToolBar, tbEnter)->setVisible(false);

    connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(tbDelete); });
    connect(tbDeleteAll, &QToolButton::clicked, this, [this] { tbDeleteAllClick(); });
    connect(tbLoadExcel, &QToolButton::clicked, this, [this] { tbLoadExcelClick(); });
    connect(tbSaveExcel, &QToolButton::clicked, this, [this] { tbSaveExcelClick(); });
    connect(tbGraph, &QToolButton::clicked, this, [this] { tbGraphClick(); });
    connect(tbEnter, &QToolButton::clicked, this, [this] { tbEnterClick(); });

    // The first form created becomes the global one. The destructor clears the pointer only if it
    // still refers to the form being destroyed, so a second instance leaves it alone.
    if (!frmPosels) frmPosels = this;
    if (WndMain) WndMain->DockForm(LandForm::Posels, this);
}

TfrmPosels::~TfrmPosels() {
    if (frmPosels == this) frmPosels = nullptr;
}

// The picker receives a function instead of a pointer, so it looks up frmPosels at the moment of
// use. A tab created after the picker, or destroyed before it, is therefore seen correctly.
TfrmPosels2* CreateSettlementPicker(QWidget* parent) {
    return new TfrmPosels2([]() -> TTabForm* { return frmPosels; }, QSize(824, 447), parent);
}

db::TDataSet* TfrmPosels::DataSet() const {
    return dm ? dm->adsPosels : nullptr;
}

SqlText TfrmPosels::BuildQuery(const TaxQueryOptions& options) const {
    return BuildPoselsQuery(options);
}

TaxTotalsRule TfrmPosels::TotalsRule() const {
    TaxTotalsRule rule;
    rule.areaField = QStringLiteral("PoselsArea");
    rule.countField = QStringLiteral("CountParcels");
    rule.roundAverages = true;
    rule.minimumArea = 1; // plots of 1 m2 or less in all give no totals
    return rule;
}

// Removes the settlement found by FindUnspecifiedPosel, but only while no plot refers to it,
// because deleting a settlement takes its plots along. A negative ID means there is none. The
// result is true only if a row was really deleted, so a row that has vanished in between gives
// false.
bool TfrmPosels::RemoveUnusedPlaceholder() {
    const int id = FindUnspecifiedPosel(connection());
    if (id < 0 ||
        !connection().scalar(QStringLiteral("SELECT ID FROM Parcels WHERE PoselsID = ? LIMIT 1"), {id}).isNull())
        return false;
    return connection().execute(QStringLiteral("DELETE FROM Posels WHERE ID = ?"), {id}) > 0;
}

// --- picker mode -----------------------------------------------------------------------------

void TfrmPosels::SetPickerMode(bool picker) {
    // The tools must be switched before the columns are laid out, since NarrowLayout finds out
    // about picker mode from tbEnter.
    ShowPickerTools(ToolBar, {tbGridView, tbLoadExcel, tbSaveExcel, tbGraph}, {ToolButton3, ToolButton4},
                    tbEnter, picker);
    ApplyColumnLayout();
}

// The mode is read back from the toolbar, so there is no separate flag that could disagree with
// what the user sees.
bool TfrmPosels::IsPickerMode() const {
    return PickerToolsShown(ToolBar, tbEnter);
}

// Either mode is enough for the narrow layout. A tab that leaves picker mode while editing is
// still on therefore stays narrow.
bool TfrmPosels::NarrowLayout() const {
    return IsEditMode() || IsPickerMode();
}

void TfrmPosels::tbEnterClick() {
    ConfirmPickedSettlement();
}

void TfrmPosels::GridDblClick(TVantDBGrid*) {
    tbEnterClick();
}

// --- grid ------------------------------------------------------------------------------------

void TfrmPosels::GridBuilt() {
    // Positions follow poselsGrid: 1 is KLADRAddress and 3 is Name. Each column shows a text but
    // is tied to a key field, KLADR or MOsID, and it is the key that an edit has to change. The
    // address comes from the region tree through GridEditButtonClick, the municipality from a pick
    // list.
    TVantDataColumn& address = Grid->Column(1);
    address.KeyFieldName = QStringLiteral("KLADR");
    address.ButtonStyle = 1;
    TVantDataColumn& municipality = Grid->Column(3);
    municipality.KeyFieldName = QStringLiteral("MOsID");
    municipality.EnsurePickList();
    // Picking a name writes the municipality's ID.
    municipality.PickListSQL = QStringLiteral("SELECT DISTINCT MOs.ID, Name FROM MOs ORDER BY Name COLLATE ") +
                               QString::fromLatin1(db::kRuNoCase);
    Grid->OnEditButtonClick = [this](TVantDBGrid* grid) { GridEditButtonClick(grid); };
    Grid->OnDblClick = [this](TVantDBGrid* grid) { GridDblClick(grid); };
}

// Export and picking need at least one row. Import needs only an open dataset, edit rights and an
// address that settlements may be loaded under, so an empty list can still be filled from Excel.
void TfrmPosels::IdleUpdateMore(bool open, bool rows) {
    tbSaveExcel->setEnabled(rows);
    tbEnter->setEnabled(rows);
    tbLoadExcel->setEnabled(open && !RestrictedMode() && MayLoadSettlementsUnder(frmKLADR->GetKLADR()));
}


// --- add, edit, delete -----------------------------------------------------------------------

void TfrmPosels::tbAddClick() {
    // A pending edit is posted before a new row is started; if the post is refused, nothing is
    // added.
    if (!connected() || RestrictedMode() || !PostGridEdit(Grid)) return;
    if (!IsEditMode()) {
        // setChecked does not emit clicked, so the handler has to be called here for the tab to
        // follow the button into edit mode.
        tbEdit->setChecked(true);
        tbEditClick();
    }
    // The append is posted as an event, so it runs in WmTabAppend after this click has been
    // handled.
    PostAppEvent(this, WM_TAB_APPEND);
}

void TfrmPosels::WmTabAppend() {
    db::TDataSet* ds = DataSet();
    // The conditions of tbAddClick are tested again because they may have changed between posting
    // the event and its arrival.
    if (!connected() || RestrictedMode() || !ds->active()) return;
    try {
        ds->append();
        // The first post stores the row with the temporary code "1". The code is cleared only in
        // the edit that follows, so the table keeps "1" until that edit is posted.
        ds->fieldByName(QStringLiteral("KLADR"))->setValue(QStringLiteral("1"));
        ds->post();
    } catch (const db::SqlError& e) {
        // The first post failed, so there is no fresh row to remember. The mark goes together with
        // the pending row; left set, it would make tbDeleteClick skip its question.
        dm->PostAborted.clear(ds);
        ds->cancel();
        ShowError(e);
        return;
    }
    // The user chooses the address and the municipality now: posting writes the row, cancelling
    // removes it again.
    ds->edit();
    ds->fieldByName(QStringLiteral("KLADR"))->clear();
    EnterEditingAtFirstColumn();
}

void TfrmPosels::GridEditButtonClick(TVantDBGrid* grid) {
    // Only the address column opens the region tree.
    if (RestrictedMode() || grid->GetSelectedField().FieldName != QLatin1String("KLADRAddress")) return;
    ShowTreeUnderCell(grid, DataSet()->fieldByName(QStringLiteral("KLADR"))->asString(),
                      [form = QPointer<TfrmPosels>(this)](const QString& code) {
                          if (form) form->ChangeAddress(code);
                      });
}

// All checks come before the dataset is touched, so a refusal or an SQL error leaves the row as it
// was. The question about plots comes first, so a user may agree to it and still be refused for a
// duplicate or another district. The last step only sets the field; posting is left to the normal
// end of the edit.
void TfrmPosels::ChangeAddress(const QString& code) {
    db::TDataSet* ds = DataSet();
    if (!connected() || RestrictedMode() || !ds->active() || ds->recNo() < 0) return;
    const QVariant id = ds->fieldByName(QStringLiteral("ID"))->value();
    try {
        const int plots =
            connection().scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE PoselsID = ?"), {id}).toInt();
        if (code != ds->fieldByName(QStringLiteral("KLADR"))->asString() && plots > 0 &&
            AppMessageBox(QStringLiteral("С текущей записью ") +
                              PlotsNoun().countedAfter(Participle(QStringLiteral("связан")), plots) +
                              QStringLiteral(".\r\n\r\nВы действительно хотите сменить адрес этих участков?"),
                          AppMsg::Question) == AppMsg::No)
            return;
        // The current row is left out of the search. If settlement 7 is given the code it already
        // has, row 7 does not count as a duplicate and the result is null.
        const QVariant other = connection().scalar(
            QStringLiteral("SELECT ID FROM Posels WHERE KLADR = ? AND ID IS NOT ? LIMIT 1"), {code, id});
        if (!other.isNull()) {
            AppMessageBox(QStringLiteral("Данные населенный пункт уже присутствует!!!"), AppMsg::Error);
            return;
        }
    } catch (const db::SqlError& e) {
        ShowError(e);
        return;
    }
    if (RefuseOtherDistrict(frmKLADR->GetKLADR(), code)) return;
    // edit() is called only from Browse, because a row just added by WmTabAppend is already being
    // edited.
    if (ds->state() == db::TDataSet::State::Browse) ds->edit();
    ds->fieldByName(QStringLiteral("KLADR"))->setValue(code);
}

// The sender only decides whether to ask: with null, or while the row is marked in
// dm->PostAborted, the settlement is deleted without a question. Answering No makes the callback
// return false before any statement has changed data.
void TfrmPosels::tbDeleteClick(QObject* sender) {
    db::TDataSet* ds = DataSet();
    if (!connected() || RestrictedMode() || !ds->active() || ds->currentKey().isNull()) return;
    const QVariant id = ds->currentKey();
    DeleteAndReopen(ds, Grid, [&] {
        // A fresh placeholder row goes without a question.
        if (sender && !dm->PostAborted.isSet(ds)) {
            const int plots =
                connection().scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels WHERE PoselsID = ?"), {id}).toInt();
            const QString question =
                plots > 0 ? QStringLiteral("При удалении выделенной записи с таблицы \"Земельные участки\"\r\n") +
                                PlotsNoun().countedAfter(FutureParticiple(QStringLiteral("удален")), plots) +
                                QStringLiteral(".\r\n\r\nВы действительно хотите удалить выделенную запись?")
                          : QStringLiteral("Вы действительно хотите удалить выделенную запись?");
            if (AppMessageBox(question, AppMsg::Question) == AppMsg::No) return false;
        }
        // The database takes the settlement's plots along: a city's may be much of a project.
        db::Transaction transaction(connection(), db::Transaction::Bulk);
        connection().execute(QStringLiteral("DELETE FROM Posels WHERE ID = ?"), {id});
        transaction.commit();
        return true;
    });
}

void TfrmPosels::tbDeleteAllClick() {
    db::TDataSet* ds = DataSet();
    if (!connected() || RestrictedMode() || !ds->active() || !frmDeletePoselsQuestion || !PostGridEdit(Grid)) return;
    // The dialog object is reused, so each run resets it to the milder choice, which keeps
    // settlements that have plots.
    frmDeletePoselsQuestion->rbDelAll->setChecked(false);
    frmDeletePoselsQuestion->rbDelNoLink->setChecked(true);
    if (frmDeletePoselsQuestion->exec() != QDialog::Accepted) return;
    const bool keepLinked = frmDeletePoselsQuestion->rbDelNoLink->isChecked();
    qint64 deleted = 0;
    bool failed = false;
    {
        // The block ends the wait cursor before the reload and the closing message.
        WaitCursor wait;
        try {
            // All or none; bulk, as the settlements take their plots along (a rule of the database).
            db::Transaction transaction(connection(), db::Transaction::Bulk);
            qint64 pending = 0;
            // With settlements 4, 5 and 6 listed and plots only on 5, the keep-linked choice skips
            // 5 and tries to delete 4 and 6. If 6 is already gone, its statement affects 0 rows
            // and pending ends at 1. The count moves to deleted only after the commit, so a
            // failure leaves it at 0.
            for (qint64 id : ListedIds()) {
                if (keepLinked && !connection()
                                       .scalar(QStringLiteral("SELECT ID FROM Parcels WHERE PoselsID = ? LIMIT 1"), {id})
                                       .isNull())
                    continue;
                // One another user deleted meanwhile is not counted.
                pending += connection().execute(QStringLiteral("DELETE FROM Posels WHERE ID = ?"), {id});
            }
            transaction.commit();
            deleted = pending; // what the file no longer holds
        } catch (const db::SqlError& e) {
            ShowError(e); // nothing was deleted
            failed = true;
        }
    }
    // The list is read again after a failure too, so the grid shows what the database really
    // holds.
    ReloadData(true);
    if (Grid && Grid->isVisible()) Grid->setFocus();
    MarkTablesChanged();
    if (keepLinked && !failed)
        AppMessageBox(SettlementsNoun().countedAfter(Participle(QStringLiteral("Удален")), deleted) + u'.',
                      AppMsg::Information);
}

void TfrmPosels::tbLoadExcelClick() {
    if (!connected() || RestrictedMode() || !PostGridEdit(Grid)) return;
    // The import is limited to the address chosen in the tab, passed both as text and as a LIKE
    // mask made from its code. Tables are marked as changed and reloaded only when it returns
    // true.
    if (ShowExcelImport(2, DataSet(), frmKLADR->GetAddress(), 0, KLADRToLikeMask(frmKLADR->GetKLADR()))) {
        MarkTablesChanged();
        ReloadData(false);
    }
}
