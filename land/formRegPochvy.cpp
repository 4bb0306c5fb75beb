/*
 * Runs the tab that shows the region's soils in a grid and lets the user add, edit, delete,
 * filter, import and export them. The data set belongs to the data module and is reached through
 * soils(); LoadTable builds the grid over it once it is open, so commands check the connection,
 * the data set or the grid before acting. Commands that write also check the restricted mode. The
 * edit button follows the grid's edit mode and the filter button follows the data set's filter, so
 * both are corrected after a refused or cancelled action.
 */
#include "land/formRegPochvy.h"

#include "common/core/Plural.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/dialogs/formFilter.h"
#include "common/exchange/SaveExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppEvents.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"
#include "land/DataMode.h"
#include "land/ExcelImport.h"
#include "land/Function.h"
#include "land/SoilClasses.h"
#include "land/SoilLinks.h"
#include "land/TabGrid.h"
#include "land/WndMain.h"

#include <QCheckBox>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TfrmRegPochvy* frmRegPochvy = nullptr;

namespace {

// Each name column carries the ID field it belongs to and a query listing IDs with their texts.
// The order matters below: tbAddClick moves to column 1, which has to stay Code, and
// cbDescriptionClick pins the first three columns.
constexpr TabGridColumn kColumns[] = {
    {"No"},
    {"Code", true},
    {"Description"},
    {"PochvaID", true},
    {"PochvaName", false, "PochvaID", "SELECT ID, Name FROM Pochvy ORDER BY Name"},
    {"LitologyID", true},
    {"LitologyName", false, "LitologyID", "SELECT ID, Stroenie FROM Litology ORDER BY Stroenie"},
    {"PercentG", true},
    {"HeightG", true},
    {"PercentGl", true},
    {"PriznakPrigodnID", true},
    {"PriznakPrigodnName", false, "PriznakPrigodnID", "SELECT ID, Priznak FROM PriznakiPrigodn"},
    {"PriznID1", true},
    {"Prizn1Name", false, "PriznID1", "SELECT ID, Priznak FROM PriznakiDop ORDER BY Priznak"},
    {"PriznID2", true},
    {"Prizn2Name", false, "PriznID2", "SELECT ID, Priznak FROM PriznakiDop ORDER BY Priznak"},
    {"PriznID3", true},
    {"Prizn3Name", false, "PriznID3", "SELECT ID, Priznak FROM PriznakiDop ORDER BY Priznak"},
    {"PriznID4", true},
    {"Prizn4Name", false, "PriznID4", "SELECT ID, Priznak FROM PriznakiDop ORDER BY Priznak"},
    {"PriznID5", true},
    {"Prizn5Name", false, "PriznID5", "SELECT ID, Priznak FROM PriznakiDop ORDER BY Priznak"},
    {"PriznID6", true},
    {"Prizn6Name", false, "PriznID6", "SELECT ID, Priznak FROM PriznakiDop ORDER BY Priznak"},
    {"ZI", true},
    {"ZO", true},
};

// The placeholder values a new soil is inserted with before the user fills it in.
const QString kPlaceholderCode = QStringLiteral("a123454321f");

bool connected() {
    return dm && dm->IsConnected();
}

// Null without a data module, so callers test connected(), the grid or the pointer itself before
// using the result.
db::TDataSet* soils() {
    return dm ? dm->adsRegPochvy : nullptr;
}

} // namespace

TfrmRegPochvy::TfrmRegPochvy(QWidget* parent) : TTabForm(parent) {
    setObjectName(QStringLiteral("frmRegPochvy"));
    setWindowTitle(QStringLiteral("Почвенные разности по региону"));
    // The tool bar has to exist before CreateToolBar, which puts every button on it.
    ToolBar = CreateTabToolBar(this);
    CreateToolBar();
    // The first instance becomes the global one; a later instance does not replace it.
    if (!frmRegPochvy) frmRegPochvy = this;
    if (WndMain) WndMain->DockForm(LandForm::RegPochvy, this);
}

// Clears the global only when it points here, so destroying a second instance leaves the first one
// reachable.
TfrmRegPochvy::~TfrmRegPochvy() {
    if (frmRegPochvy == this) frmRegPochvy = nullptr;
}

void TfrmRegPochvy::CreateToolBar() {
    tbAdd = AddToolBarButton(ToolBar, "tbAdd", "Добавить почвенную разновидность", QStyle::SP_FileDialogNewFolder);
    tbEdit = AddToolBarButton(ToolBar, "tbEdit", "Редактирование таблицы", QStyle::SP_FileDialogDetailedView, true);
    tbDelete = AddToolBarButton(ToolBar, "tbDelete", "Удалить почвенную разновидность", QStyle::SP_DialogDiscardButton);
    tbFilter = AddToolBarButton(ToolBar, "tbFilter", "Фильтрация записей", QStyle::SP_FileDialogToParent, true);
    PopupMenuFilter = new QMenu(tbFilter);
    mFilter = PopupMenuFilter->addAction(QStringLiteral("Фильтрация"), this, [this] { mFilterClick(); });
    mFilterOff =
        PopupMenuFilter->addAction(QStringLiteral("Отключить фильтрацию"), this, [this] { mFilterOffClick(); });
    tbFilter->setMenu(PopupMenuFilter);
    // The button itself switches the filter on or off, and its arrow opens the menu with the two
    // separate commands.
    tbFilter->setPopupMode(QToolButton::MenuButtonPopup);
    tbZI = AddToolBarButton(ToolBar, "tbZI", "Показать почвы, нуждающиеся в известковании", QStyle::SP_DialogApplyButton);
    tbZO = AddToolBarButton(ToolBar, "tbZO", "Показать осушенные почвы", QStyle::SP_DriveDVDIcon);
    tbGridView = AddToolBarButton(ToolBar, "tbGridView", "Управление отображением столбцов в таблице", QStyle::SP_FileDialogListView);
    cbDescription = new QCheckBox(QStringLiteral("Закрепить описание"), ToolBar);
    cbDescription->setObjectName(QStringLiteral("cbDescription"));
    AddToolBarFrame(ToolBar, cbDescription);
    ToolBar->addSeparator();
    tbLoadExcel = AddToolBarButton(ToolBar, "tbLoadExcel", "Загрузить почвенные разновидности из Excel", QStyle::SP_ArrowDown);
    tbImportExcel = AddToolBarButton(ToolBar, "tbImportExcel", "Выгрузить данные в Excel", QStyle::SP_ArrowUp);

    // clicked comes from the user's press and not from setChecked, so handlers can correct a
    // button's state without running themselves again.
    connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
    // Passing the button as sender makes the command ask before it deletes.
    connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(tbDelete); });
    connect(tbFilter, &QToolButton::clicked, this, [this] { tbFilterClick(); });
    connect(tbZI, &QToolButton::clicked, this, [this] { tbZIClick(); });
    connect(tbZO, &QToolButton::clicked, this, [this] { tbZOClick(); });
    connect(tbGridView, &QToolButton::clicked, this, [this] { tbGridViewClick(); });
    connect(cbDescription, &QCheckBox::clicked, this, [this] { cbDescriptionClick(); });
    connect(tbLoadExcel, &QToolButton::clicked, this, [this] { tbLoadExcelClick(); });
    connect(tbImportExcel, &QToolButton::clicked, this, [this] { tbImportExcelClick(); });
}

// --- protocol ----------------------------------------------------------------------------------

void TfrmRegPochvy::LoadTable() {
    // A grid that exists is kept. If the data set is not open yet, nothing is built and a later
    // call can still do it.
    if (!connected() || Grid || !soils()->active()) return;
    Grid = CreateTabGrid(this, QStringLiteral("DBRegPochvy"), soils(), kColumns, {2, 0, 110});
}

// A pending edit that cannot be posted keeps the user on the tab. Without a connection there is
// nowhere to post, so leaving is allowed.
bool TfrmRegPochvy::CanLeave() {
    return !connected() || PostGridEdit(Grid);
}

void TfrmRegPochvy::FormHide() {
    if (!connected()) return;
    tbEdit->setChecked(false);
    SetGridEditMode(Grid, false);
}

void TfrmRegPochvy::IdleUpdate() {
    // A restricted user browses only.
    const bool mayWrite = connected() && !RestrictedMode();
    for (QToolButton* button : {tbAdd, tbEdit, tbDelete})
        button->setEnabled(mayWrite);
    tbLoadExcel->setEnabled(mayWrite);
}

// --- add, edit, delete -------------------------------------------------------------------------

void TfrmRegPochvy::tbAddClick() {
    db::TDataSet* ds = soils();
    // The connection test comes first because ds may be null without it. Posting comes last
    // because it has an effect: the row being edited must be stored before a new one is appended.
    if (!connected() || RestrictedMode() || !ds->active() || !PostGridEdit(Grid)) return;
    try {
        // The new soil is stored at once with a placeholder code and valid classifier IDs, so the
        // row exists before the user starts to fill it in.
        ds->append();
        ds->fieldByName(QStringLiteral("Code"))->setValue(kPlaceholderCode);
        ds->fieldByName(QStringLiteral("PochvaID"))->setValue(171);
        ds->fieldByName(QStringLiteral("LitologyID"))->setValue(2);
        ds->fieldByName(QStringLiteral("PriznakPrigodnID"))->setValue(1);
        ds->post();
    } catch (const db::SqlError& e) {
        // The mark goes before the cancel, because a cancel with the mark set is treated as giving
        // up a new soil and leads to its deletion.
        dm->PostAborted.clear(ds);
        ds->cancel();
        ShowError(e);
        return;
    }
    // setChecked does not run tbEditClick, so the grid is switched to editing explicitly.
    tbEdit->setChecked(true);
    SetGridEditMode(Grid, true);
    // The user fills in the code, type, lithology and suitability: posting checks them, and
    // cancelling the edit deletes the row. The names read with the placeholder go with their codes.
    ds->edit();
    // Only the edit buffer is emptied here; the stored row keeps the placeholder values until the
    // user's edit is posted.
    for (const char* name : {"Code", "PochvaID", "PochvaName", "LitologyID", "LitologyName", "PriznakPrigodnID",
                             "PriznakPrigodnName"})
        ds->fieldByName(QString::fromLatin1(name))->clear();
    if (Grid) Grid->SetCol(1);
}

// The button has already flipped when this runs, so isChecked() is the state asked for. Pressing
// it down in the restricted mode releases it again.
void TfrmRegPochvy::tbEditClick() {
    if (tbEdit->isChecked() && (!connected() || RestrictedMode()))
        tbEdit->setChecked(false);
    else if (!SetGridEditMode(Grid, tbEdit->isChecked()))
        tbEdit->setChecked(true); // the pending edit was refused: the grid stays in editing
    if (dm) dm->PostAborted.clear(soils());
}

void TfrmRegPochvy::tbDeleteClick(QObject* sender) {
    db::TDataSet* ds = soils();
    if (!connected() || RestrictedMode() || !ds->active() || ds->currentKey().isNull()) return;
    // The key is held before any edit is cancelled, so the deletion goes to the row that was
    // current when the command started.
    const QVariant id = ds->currentKey();
    if (sender) {
        int uses = 0;
        // If the count cannot be read, the error is shown and nothing is deleted, since the
        // question could not say what goes with the soil.
        if (!RunShowingError([&] { uses = LandUserSoilsOfRegionalSoil(dm->ADOKadastrConnection, id); }))
            return;
        // The land users' soils of this soil go with it: the question says how many.
        const QString question =
            uses > 0 ? QStringLiteral("При удалении почвенной разновидности ") +
                           SoilVariantsNoun().countedAfter(FutureParticiple(QStringLiteral("удален")), uses) +
                           QStringLiteral(" землепользований.\r\n\r\nПродолжить удаление выделенной записи?")
                     : QStringLiteral("Вы действительно хотите удалить выделенную запись?");
        if (AppMessageBox(question, AppMsg::Question) == AppMsg::No) return;
    }
    if (ds->isEditing()) {
        // Cancelling a new soil's first edit deletes it through this command without a sender.
        const bool placeholder = dm->PostAborted.isSet(ds);
        ds->cancel();
        // The cancel has already deleted the new row through the nested call, so the same key is
        // not deleted twice. The mark was read before the cancel because that nested call clears
        // it.
        if (placeholder) return;
    }
    // The deletion goes through DeleteRegionalSoil by key, not through the data set, so the rows
    // have to be read again afterwards.
    const bool deleted = DeleteAndReopen(
        ds, Grid,
        [&] {
            DeleteRegionalSoil(dm->ADOKadastrConnection, id);
            return true;
        },
        false);
    if (deleted) dm->PostAborted.clear(ds);
}

// --- filters -----------------------------------------------------------------------------------

void TfrmRegPochvy::SetFilter(const QString& condition, const QVariantList& params) {
    db::TDataSet* ds = soils();
    if (!ds || !ds->active()) return;
    try {
        ds->setFilter(condition, params);
    } catch (const db::SqlError& e) {
        ShowError(e);
        // A condition the database refuses is replaced by an empty one, so the failed filter does
        // not stay on the data set.
        ds->setFilter(QString());
    }
    // The state comes from the data set, so the button is also right when the filter was set by
    // the liming or drainage command or dropped after an error.
    tbFilter->setChecked(!ds->filter().isEmpty());
}

// Decides by the filter in force, not by the button, which the click has already flipped. After
// tbZIClick has set its condition, for example, a press here removes it.
void TfrmRegPochvy::tbFilterClick() {
    if (soils() && !soils()->filter().isEmpty())
        mFilterOffClick();
    else
        mFilterClick();
}

void TfrmRegPochvy::mFilterClick() {
    if (!Grid || !frmFilter || !soils()->active()) {
        tbFilter->setChecked(false);
        return;
    }
    frmFilter->SetGrid(Grid);
    if (frmFilter->exec() == QDialog::Accepted) SetFilter(frmFilter->FilterText, frmFilter->FilterParams);
    // Needed when the dialog is cancelled: with no filter set, the press has put the button down
    // and this lifts it again, while an earlier filter stays in force and keeps it down.
    tbFilter->setChecked(!soils()->filter().isEmpty());
}

// An empty condition means no filter, and SetFilter then releases the button.
void TfrmRegPochvy::mFilterOffClick() {
    SetFilter(QString(), {});
}

// The ready-made condition replaces the current filter instead of narrowing it. Its values travel
// separately as parameters, in the order the condition expects.
void TfrmRegPochvy::tbZIClick() {
    const SqlText liming = LimingSoilsCondition();
    SetFilter(liming.sql, liming.params);
}

void TfrmRegPochvy::tbZOClick() {
    const SqlText drained = DrainedSoilsCondition();
    SetFilter(drained.sql, drained.params);
}

// --- view ----------------------------------------------------------------------------------------

void TfrmRegPochvy::cbDescriptionClick() {
    if (!Grid) return;
    // The position is read before the fixed columns change and put back afterwards. With the
    // cursor on Code, column 1, pinning moves it to column 3, the first one that scrolls;
    // unpinning leaves the column as it was.
    const int row = Grid->GetRow();
    int col = Grid->Col();
    // Row number, code and description stay in place when scrolling sideways; the current
    // column never stays among the fixed ones.
    if (cbDescription->isChecked() && col < 3) col = 3;
    // Unpinned, the row number alone stays fixed.
    Grid->SetFixedCols(cbDescription->isChecked() ? 3 : 1);
    Grid->SetCol(col);
    Grid->SetRow(row);
    if (Grid->isVisible()) Grid->setFocus();
}

void TfrmRegPochvy::tbGridViewClick() {
    ChooseGridColumns(Grid);
}

// --- Excel -----------------------------------------------------------------------------------

void TfrmRegPochvy::tbLoadExcelClick() {
    if (!connected() || RestrictedMode()) return;
    tbEdit->setChecked(false);
    // The import does not start while a pending edit is refused, so that edit is not lost when the
    // table is reopened.
    if (!SetGridEditMode(Grid, false)) return;
    // The table is read again only when the import reports a result.
    if (ShowExcelImport(4, soils(), QString())) ReopenDataSet(soils());
    if (Grid) Grid->setFocus();
}

void TfrmRegPochvy::tbImportExcelClick() {
    db::TDataSet* ds = soils();
    // Posting first puts the row being edited into the exported data; a refused post stops the
    // export.
    if (!connected() || !Grid || !PostGridEdit(Grid)) return;
    // Controls are off while the rows are exported. Each disableControls needs its enableControls,
    // or the grid would stop following the data set.
    ds->disableControls();
    ExportGridToExcel(CleanFileName(QStringLiteral("Почвенные разности")), Grid, QString(), SetupRegPochvySheet);
    ds->enableControls();
}
