/*
 * Runs the tab that lists real estate objects in an editable grid over one shared dataset.
 * Territory, filter and sort meet in ReloadData, which rebuilds the query and reopens the dataset;
 * the handlers that change one of them end there. Commands that leave the current row or write in
 * bulk first post the pending grid edit and stop if that fails. After writing, they mark the other
 * tabs for a reload, and this tab answers such a mark in FormShow. The pickers, imports and side
 * dialogs are optional, so their handlers test that they exist, while IdleUpdate keeps the buttons
 * in step with the state.
 */
#include "building/formBuildings.h"

#include "building/BuildingRecord.h"
#include "building/BuildingsQuery.h"
#include "building/BuildingsSearch.h"
#include "building/DataMode.h"
#include "building/Function.h"
#include "building/WindowMain.h"
#include "building/formBuildingCard.h"
#include "building/formDeduction.h"
#include "building/formGetInetData.h"
#include "common/core/Plural.h"
#include "common/core/TitleText.h"
#include "common/db/BatchDelete.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Transaction.h"
#include "common/dialogs/formFilter.h"
#include "common/dialogs/formFind.h"
#include "common/dialogs/formTableView.h"
#include "common/exchange/ExportExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/exchange/formSaveXML.h"
#include "common/grid/BusyScope.h"
#include "common/grid/DataGridSetup.h"
#include "common/grid/GridEditing.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/CadastralMap.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/IdleTimer.h"
#include "common/ui/ToolBarButtons.h"
#include "common/ui/formProgress.h"

#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

TfrmBuildings* frmBuildings = nullptr;

namespace {

// The columns of the grid "DBBuildings", in order, with the tab's own settings.
constexpr TDataGridColumn kColumns[] = {
    {"No"},
    {"CadastralNo2"},
    {"CadastralBlock"},
    // A lookup of the kinds: its drop-down lists them, and a typed or pasted text is looked up there.
    {"ObjectTypeName"},
    {"VRIsNo", -1, true},
    {"PodgrNo", 1},
    {"PodgrName", 1, true, "PodgrNo"},
    {"Area"},
    {"BuildingName"},
    {"Assignation"},
    {"CadastralNoOKS"},
    {"ParentCadastralNo"},
    {"YearBuilt"},
    {"YearUsed"},
    {"Floors"},
    {"UndergroundFloors"},
    {"MOsName", 1},
    {"AddrPosel", 1, true, "KLADR"},
    {"KLADR", 1},
    {"OKATO"},
    {"PostalCode"},
    {"District"},
    {"City"},
    {"Locality"},
    {"Street"},
    {"Dom"},
    {"AddressNote"},
    {"DegreeReadiness"},
    {"FlatFloors"},
    {"KeyParameters"},
    {"Wall"},
    {"SCCost"},
    {"NewSCCost"},
    {"Cost"},
    {"NewCost"},
    {"ChangeCost"},
    {"Payer", -1, false, nullptr, true},
    {"Rate"},
    {"NewRate"},
    {"Deduction"},
    {"Sbor"},
    {"NewSbor"},
    {"ChangeRub"},
    {"Note"},
    {"Note2"},
    {"DateSaveXML"},
    {"DocNoXML"},
    {"DocNameXML"},
    {"DocDateXML"},
};
// Taken from the table, so a column added to kColumns is counted by itself.
constexpr int kColumnCount = int(std::size(kColumns));
// Zero-based place of Payer in kColumns: No is 0, CadastralNo2 is 1, Payer is 36. It must be
// changed when a column is put in or taken out before Payer, or the yes/no list lands on another
// column.
constexpr int kPayerColumn = 36;

// The columns the query computes: shown in browse mode only.
const QStringList kComputedFields{"ChangeCost", "Sbor", "NewSbor", "ChangeRub"};

// Tells only that the database is reachable; whether the dataset is open is a separate question,
// asked with active().
bool connected() {
    return dm && dm->IsConnected();
}

db::TDataSet* buildings() {
    return dm ? dm->adsBuildings : nullptr;
}

} // namespace

QString DeletedObjectsText(qint64 count) {
    return ObjectsNoun().countedAfter(Participle(QStringLiteral("Удален")), count) + u'.';
}

TfrmBuildings::TfrmBuildings(QWidget* parent) : TTabForm(parent), m_browseModeColumns(kComputedFields, 1) {
    setObjectName(QStringLiteral("frmBuildings"));
    setWindowTitle(QStringLiteral("Объекты недвижимости"));
    // Precedes the docking, so the buttons and the territory frame exist by the time the main
    // window receives the form.
    CreateToolBar();
    // The first instance holds the global pointer and a later one does not take it over; the
    // destructor clears it only for the instance that holds it.
    if (!frmBuildings) frmBuildings = this;
    if (WndMain) WndMain->DockForm(BuildingForm::Buildings, this);
}

TfrmBuildings::~TfrmBuildings() {
    if (frmBuildings == this) frmBuildings = nullptr;
}

void TfrmBuildings::CreateToolBar() {
    ToolBar2 = CreateTabToolBar(this);
    auto add = [this](const char* name, const char* hint, QStyle::StandardPixmap icon, bool checkable = false) {
        return AddToolBarButton(ToolBar2, name, hint, icon, checkable);
    };
    tbAdd = add("tbAdd", "Добавить новый объект недвижимости", QStyle::SP_FileDialogNewFolder);
    tbEdit = add("tbEdit", "Редактировать таблицу объектов недвижимости", QStyle::SP_FileDialogDetailedView, true);
    // The tab starts in edit mode. setChecked does not emit clicked, so tbEditClick does not run
    // for this.
    tbEdit->setChecked(true);
    tbDelete = add("tbDelete", "Удалить объект недвижимости", QStyle::SP_DialogDiscardButton);
    tbDeleteAll = add("tbDeleteAll", "Удалить все отображаемые объекты недвижимости", QStyle::SP_TrashIcon);
    ToolBar2->addSeparator();
    frmKLADR = new TfrmKLADR(ToolBar2);
    frmKLADR->setObjectName(QStringLiteral("frmKLADR"));
    frmKLADR->setMinimumWidth(222);
    // A change of territory requeries at once, without a separate command.
    frmKLADR->OnChange = [this](TfrmKLADR*, const QString&, const QString&) { TerritoryChanged(); };
    AddToolBarFrame(ToolBar2, frmKLADR);
    ToolBar2->addSeparator();
    tbCard = add("tbCard", "Карточка объекта недвижимости", QStyle::SP_FileDialogInfoView);
    tbMapView = add("tbMapView", "Посмотреть на ПКК Росреестра", QStyle::SP_DriveNetIcon);
    // The hiding below acts on the last action of the tool bar, so it has to follow this button
    // directly; a button added in between would be hidden instead.
    tbGetInetInfo = add("tbGetInetInfo", "Обновить информацию об объекте недвижимости с ПКК Росреестра",
                        QStyle::SP_BrowserReload);
    // The map-service comparison is not offered from this tool bar.
    ToolBar2->actions().constLast()->setVisible(false);
    tbGridView = add("tbGridView", "Управление отображением столбцов в таблице", QStyle::SP_FileDialogListView);
    tbCadastralNoLock =
        add("tbCadastralNoLock", "Закрепить столбец \"Кадастровый номер\"", QStyle::SP_ArrowRight, true);
    tbFind = add("tbFind", "Поиск и замена", QStyle::SP_FileDialogContentsView);
    tbFilter = add("tbFilter", "Фильтрация записей", QStyle::SP_FileDialogToParent, true);
    PopupMenuFilter = new QMenu(tbFilter);
    mFilter = PopupMenuFilter->addAction(QStringLiteral("Фильтрация"), this, [this] { mFilterClick(); });
    mFilterOff =
        PopupMenuFilter->addAction(QStringLiteral("Отключить фильтрацию"), this, [this] { mFilterOffClick(); });
    // A click flips this tick and that of tbFilter by itself. IdleUpdate sets both again from
    // FilterText, so a cancelled filter dialog leaves no false tick.
    mFilter->setCheckable(true);
    tbFilter->setMenu(PopupMenuFilter);
    // The arrow opens the menu, while the button itself still sends clicked and toggles the
    // filter.
    tbFilter->setPopupMode(QToolButton::MenuButtonPopup);
    tbDeduction = add("tbDeduction", "Управление налоговыми вычетами", QStyle::SP_DialogApplyButton);
    ToolBar2->addSeparator();
    tbLoadExcel = add("tbLoadExcel", "Загрузить данные из Excel", QStyle::SP_ArrowDown);
    tbLoadXML = add("tbLoadXML", "Загрузить данные из XML файла", QStyle::SP_DialogOpenButton);
    tbSaveExcel = add("tbSaveExcel", "Выгрузить данные в Excel", QStyle::SP_ArrowUp);
    tbSaveXML = add("tbSaveXML", "Выгрузить данные в XML", QStyle::SP_DialogSaveButton);

    connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
    // Passing the button as sender brings up the confirmation question; a call with null deletes
    // without asking.
    connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(tbDelete); });
    connect(tbDeleteAll, &QToolButton::clicked, this, [this] { tbDeleteAllClick(); });
    connect(tbCard, &QToolButton::clicked, this, [this] { tbCardClick(); });
    connect(tbMapView, &QToolButton::clicked, this, [this] { tbMapViewClick(); });
    connect(tbGetInetInfo, &QToolButton::clicked, this, [this] { tbGetInetInfoClick(); });
    connect(tbGridView, &QToolButton::clicked, this, [this] { tbGridViewClick(); });
    connect(tbCadastralNoLock, &QToolButton::clicked, this, [this] { tbCadastralNoLockClick(); });
    connect(tbFind, &QToolButton::clicked, this, [this] { tbFindClick(); });
    connect(tbFilter, &QToolButton::clicked, this, [this] { tbFilterClick(); });
    connect(tbDeduction, &QToolButton::clicked, this, [this] { tbDeductionClick(); });
    connect(tbLoadExcel, &QToolButton::clicked, this, [this] { tbLoadExcelClick(); });
    connect(tbLoadXML, &QToolButton::clicked, this, [this] { tbLoadXMLClick(); });
    connect(tbSaveExcel, &QToolButton::clicked, this, [this] { tbSaveExcelClick(); });
    connect(tbSaveXML, &QToolButton::clicked, this, [this] { tbSaveXMLClick(); });
}

// --- grid ------------------------------------------------------------------------------------

void TfrmBuildings::BuildGrid() {
    db::TDataSet* ds = buildings();
    Grid = CreateDataGrid(this, QStringLiteral("DBBuildings"), kColumnCount, 2, 0, TVantGridProfile::Building());
    Grid->SetRowHeight(0, 60);
    BindGridColumns(Grid, ds, kColumns);
    TVantPickList& payer = Grid->Column(kPayerColumn).EnsurePickList();
    payer.Clear();
    payer.Add(QStringLiteral("Да"), 0);
    payer.Add(QStringLiteral("Нет"), 0);
    // Attached once the columns have their fields and Payer has its pick list.
    Grid->SetDataSource(ds);
    NumberAndSizeGridColumns(Grid, 1);
    Grid->OnEditButtonClick = [this](TVantDBGrid* grid) { GridEditButtonClick(grid); };
    // Every header-click sort is carried out by the requery, which takes the grid's sort along.
    Grid->OnSort = [this](TVantDBGrid*, int, bool& allow, bool, QString&) {
        // Refuses the grid's own sorting. ReloadData turns the grid's sort field and direction
        // into the dataset's index, for example "Area DESC", and with false the former row is not
        // looked up again.
        allow = false;
        ReloadData(false);
    };
    Grid->OnDblClick = [this](TVantDBGrid* grid) { GridDblClick(grid); };
}

bool TfrmBuildings::IsEditMode() const {
    // The button is the only store of the mode. Code that checks it must therefore also switch the
    // grid and the column visibility, as tbAddClick does.
    return tbEdit->isChecked();
}

void TfrmBuildings::ApplyColumnVisibility() {
    m_browseModeColumns.Show(Grid, IsEditMode());
}

// --- protocol --------------------------------------------------------------------------------

void TfrmBuildings::LoadTable() {
    if (!connected()) return;
    ReloadData(true);
    // The grid is built once, after the first successful opening. If the query failed, Grid stays
    // null and the next LoadTable tries again; later calls only requery.
    if (!Grid && buildings()->active()) {
        BuildGrid();
        ApplyColumnVisibility();
        // Built while the opening waits for its login: the grid takes the tab's mode, which the
        // account then settled follows (FollowAccount).
        SwitchGridEditing(Grid, IsEditMode(), true);
    }
}

void TfrmBuildings::ApplyProjectData(const QString& kladr, int) {
    // Only the territory code is taken from the project, and the second argument is ignored.
    // Nothing is reloaded here: a requery comes only through the frame's OnChange.
    frmKLADR->SetKLADR(kladr);
}

void TfrmBuildings::FormShow() {
    // The mark is cleared at the end of a successful ReloadData, so showing the tab again without
    // new changes costs no query.
    if (NeedsReload && connected()) {
        // The lookups are reopened before the main query, so that the objects are shown with fresh
        // names of municipalities, settlements and kinds.
        for (db::TDataSet* lookup : {dm->adtMOs, dm->adtPosels, dm->adtObjectTypes}) {
            // Each lookup has its own error handling: one that fails to open shows its message and
            // the others are still tried.
            RunShowingError([&] {
                lookup->close();
                lookup->open();
            });
        }
        ReloadData(true);
    }
    ApplyColumnVisibility();
}

bool TfrmBuildings::CanLeave() {
    // Without a connection there is nothing to post, so leaving is allowed; otherwise a row that
    // cannot be posted keeps the user on the tab.
    return !connected() || PostGridEdit(Grid);
}

void TfrmBuildings::IdleUpdate() {
    db::TDataSet* ds = buildings();
    // Evaluated from left to right, so the dataset is touched only when it exists; rows and the
    // state test below rely on this flag.
    const bool open = ds && ds->active() && Grid;
    const bool rows = open && ds->recordCount() > 0;
    const bool full = !RestrictedMode();
    // Loading goes to the region or a district, never to a single city or locality.
    const bool wholeDistrict = frmKLADR->GetKLADR().mid(5, 8) == QStringLiteral("00000000");

    tbAdd->setEnabled(open && full);
    tbEdit->setEnabled(rows && full);
    tbDelete->setEnabled(rows && full);
    tbDeleteAll->setEnabled(rows && full);
    // While a row is in the Edit state the frame is locked, because a new territory would close
    // the dataset under it.
    if (open) frmKLADR->setEnabled(ds->state() != db::TDataSet::State::Edit);
    for (QToolButton* b : {tbCard, tbMapView, tbGetInetInfo, tbFind, tbSaveExcel})
        b->setEnabled(rows);
    tbSaveXML->setEnabled(rows && frmSaveXML);
    // The deductions write to every object of the database.
    tbDeduction->setEnabled(rows && full);
    tbGridView->setEnabled(open);
    tbCadastralNoLock->setEnabled(open);
    // Stays enabled on an empty table while a filter is set; otherwise a condition that matches
    // nothing could not be switched off here.
    tbFilter->setEnabled(open && (rows || !FilterText.isEmpty()));
    // The district test takes 8 characters of the code from index 5: "0200100000000" gives
    // "00000000" and allows loading, while "0200000100000" gives "00100000" and does not. An empty
    // code gives an empty string, so loading is off as well.
    tbLoadExcel->setEnabled(open && full && wholeDistrict && bool(Imports.LoadExcel));
    tbLoadXML->setEnabled(open && full && wholeDistrict && bool(Imports.LoadXML));
    tbFilter->setChecked(!FilterText.isEmpty());
    mFilter->setChecked(!FilterText.isEmpty());

    KeepRestrictedBrowsing(Grid, RestrictedMode(), true);
}

// --- query -----------------------------------------------------------------------------------

void TfrmBuildings::ReloadData(bool keepPosition) {
    // Pass true to come back to the same object and column, false when the set of rows or their
    // order is new, as after a sort, a change of territory or an import.
    if (!connected()) return;
    WaitCursor wait;
    db::TDataSet* ds = buildings();
    QVariant id;
    int col = -1;
    // Key and column are read before the dataset is closed, since the current row is gone
    // afterwards.
    if (keepPosition && Grid) {
        if (ds->active()) id = ds->currentKey();
        col = Grid->Col();
    }
    // The query carries territory and filter only; the sort is set on the dataset separately.
    const BuildingsQuery query = BuildBuildingsQuery({frmKLADR->GetKLADR(), FilterText, FilterParams});
    try {
        ds->close();
        ds->setCommandText(query.sql, query.params);
        // The grid's sort is the dataset's: it is reapplied by every requery.
        ds->setIndexFieldNames(Grid && !Grid->SortFieldName.isEmpty()
                                   ? Grid->SortFieldName + (Grid->SortAscending ? QStringLiteral(" ASC")
                                                                                : QStringLiteral(" DESC"))
                                   : QString());
        ds->open();
    } catch (const db::SqlError& e) {
        ShowError(e);
        // A condition the database cannot evaluate is dropped, so that the table can be seen.
        if (!FilterText.isEmpty()) {
            // Clearing the filter first is what ends the recursion: if the second attempt fails
            // too, FilterText is empty, and the error is shown without another try.
            FilterText.clear();
            FilterParams.clear();
            ReloadData(keepPosition);
        }
        // Leaves NeedsReload as it was, so a reload that was due and failed is tried again at the
        // next FormShow.
        return;
    }
    // The object is found again by its key, not by its row number, which may have shifted with the
    // new result.
    if (!id.isNull()) ds->locateKey(id.toLongLong());
    // The column is set only where Grid exists, so this test covers the null grid as well.
    if (col >= 0) Grid->SetCol(col);
    NeedsReload = false;
}

void TfrmBuildings::TerritoryChanged() {
    // Another territory brings other objects, so the old row is not looked for.
    ReloadData(false);
}

// --- add, edit, delete -----------------------------------------------------------------------

void TfrmBuildings::tbAddClick() {
    db::TDataSet* ds = buildings();
    if (!connected() || RestrictedMode() || !ds->active()) return;
    // Adding forces edit mode. As setChecked does not emit clicked, the columns and the grid mode
    // are switched by hand in the next lines.
    tbEdit->setChecked(true);
    ApplyColumnVisibility();
    // The grid must accept edit mode before a row is appended; if it refuses, no new row is
    // started.
    if (!SetGridEditMode(Grid, true)) return;
    RunShowingError([&] { ds->append(); });
}

void TfrmBuildings::tbEditClick() {
    if (!connected() || !Grid) return;
    Grid->UpdateData();
    // The click has already flipped the button, so IsEditMode gives the mode being asked for. A
    // restricted account gets browse mode whatever the button says.
    if (!SetGridEditMode(Grid, IsEditMode() && !RestrictedMode())) {
        tbEdit->setChecked(true); // the pending row could not be posted: edit mode stays
        return;
    }
    // Reached only when the grid has switched, so the computed columns do not appear or vanish for
    // a refused change.
    ApplyColumnVisibility();
}

void TfrmBuildings::tbDeleteClick(QObject* sender) {
    db::TDataSet* ds = buildings();
    if (!connected() || RestrictedMode() || !ds->active()) return;
    // A row still being inserted is not in the table yet: deleting it just cancels the insertion,
    // without a question and without marking other tabs.
    if (ds->state() == db::TDataSet::State::Insert) {
        ds->cancel();
        return;
    }
    if (ds->recNo() < 0) return;
    if (sender &&
        AppMessageBox(QStringLiteral("Вы действительно хотите удалить выделенную запись?"), AppMsg::Question) ==
            AppMsg::No)
        return;
    // On failure the message has been shown and the method stops here, so no tab is marked for a
    // change that did not happen.
    if (!RunShowingError([&] { ds->deleteRecord(); })) return;
    if (Grid && Grid->isVisible()) Grid->setFocus();
    // Passing the grid spares this tab the reload mark, as its own dataset has just carried out
    // the deletion.
    MarkTablesChanged(Grid);
}

void TfrmBuildings::tbDeleteAllClick() {
    db::TDataSet* ds = buildings();
    // A pending edit is posted first, so the keys are read from the table with that edit in it.
    if (!connected() || RestrictedMode() || !ds->active() || !PostGridEdit(Grid)) return;
    if (AppMessageBox(QStringLiteral("Вы действительно хотите удалить все видимые объекты?"), AppMsg::Question) ==
        AppMsg::No)
        return;
    // Nothing closes the project or the window under the deletion.
    const RunningWrite writing(*dm);
    // Declared outside the try block, so that after an error or a cancel the objects already
    // deleted still lead to a reload and are reported.
    qint64 deleted = 0;
    {
        // The inner block ends the busy state before the focus is set and the closing message
        // appears; the requery still runs within it.
        BusyScope scope(WndMain, ds, Grid);
        // The keys are read in full before the first batch, so the list does not depend on a query
        // whose result shrinks as rows are deleted.
        try {
            // Exactly the objects the tab shows: its territory and its filter.
            const std::vector<qint64> keys =
                db::ReadKeys(dm->ADOKadastrConnection,
                             QStringLiteral("SELECT q.ID FROM (") + ds->commandText() + QStringLiteral(") AS q"),
                             ds->params());
            if (frmProgress) {
                frmProgress->setWindowTitle(QStringLiteral("Удаление объектов"));
                frmProgress->pb->setRange(0, int(keys.size()));
                frmProgress->pb->setValue(0);
                frmProgress->Label->clear();
                frmProgress->show();
            }
            // The callback receives the number of rows done so far and returns whether to go on.
            // Closing the progress window stops the deletion just as Cancelled does; without that
            // window it runs to its end.
            db::DeleteRowsInBatches(dm->ADOKadastrConnection, QStringLiteral("Buildings"), QStringLiteral("ID"), keys,
                                    DeleteBatchSize, DeleteReportEvery, [](qint64 done) {
                                        if (!frmProgress) return true;
                                        frmProgress->pb->setValue(int(done));
                                        // Lets clicks on the progress window through during the
                                        // loop; without it Cancelled could not change while the
                                        // batches run.
                                        PumpMessages();
                                        return !frmProgress->Cancelled && frmProgress->isVisible();
                                    }, deleted);
        } catch (const db::SqlError& e) {
            ShowError(e);
        }
        // Stands after the catch, so a deletion that broke off halfway also refreshes the grid.
        // The old row is looked for again, although it is usually among those deleted.
        if (deleted > 0) ReloadData(true);
    }
    if (Grid && Grid->isVisible()) Grid->setFocus();
    MarkTablesChanged(Grid);
    if (deleted > 0) AppMessageBox(DeletedObjectsText(deleted), AppMsg::Information);
}

// --- pickers ---------------------------------------------------------------------------------

bool TfrmBuildings::EditCurrentRow() {
    db::TDataSet* ds = buildings();
    if (RestrictedMode() || !ds->active()) return false;
    // Only a browsed row has to be put into editing; one already in the Edit or Insert state takes
    // values as it is. False tells the pickers not to write.
    if (ds->state() == db::TDataSet::State::Browse) {
        if (ds->recNo() < 0) return false;
        ds->edit();
    }
    return true;
}

void TfrmBuildings::GridEditButtonClick(TVantDBGrid* grid) {
    // The picker is chosen by field name, not by column number, so the columns may be reordered
    // without touching this.
    const QString name = grid->GetSelectedField().FieldName;
    // Errors from the pickers and from writing the values are shown here, so the Pick methods let
    // them pass through.
    RunShowingError([&] {
        if (name == QLatin1String("AddrPosel"))
            PickSettlement();
        else if (name == QLatin1String("VRIsNo"))
            PickGroup();
        else if (name == QLatin1String("PodgrName"))
            PickSubgroup();
    });
}

void TfrmBuildings::PickSettlement() {
    if (!Pickers.Settlement || RestrictedMode()) return;
    // An empty result means nothing was chosen. The row goes into editing only after a choice, so
    // a dismissed picker leaves it untouched.
    const std::optional<QString> code = Pickers.Settlement();
    if (!code || !EditCurrentRow()) return;
    // The button sits on AddrPosel, but the code is what is written: the column table ties that
    // name to KLADR.
    buildings()->fieldByName(QStringLiteral("KLADR"))->setValue(*code);
}

void TfrmBuildings::PickGroup() {
    if (!Pickers.Group || RestrictedMode()) return;
    const std::optional<int> group = Pickers.Group();
    if (!group || !EditCurrentRow()) return;
    db::TDataSet* ds = buildings();
    ds->fieldByName(QStringLiteral("VRIsNo"))->setValue(*group);
    // A sub-group belongs to one group: one of another group goes.
    db::TField* subgroup = ds->fieldByName(QStringLiteral("PodgrNo"));
    // The group is the sub-group number divided by 100 without remainder: sub-group 512 belongs to
    // group 5, so it stays when 5 is picked and is cleared when 6 is.
    if (*group != subgroup->asInteger() / 100) subgroup->clear();
}

void TfrmBuildings::PickSubgroup() {
    if (!Pickers.Subgroup || RestrictedMode()) return;
    db::TDataSet* ds = buildings();
    db::TDataSet* subgroups = dm->adtPodgrups;
    const db::TField* group = ds->fieldByName(QStringLiteral("VRIsNo"));
    // Only the sub-groups of the object's group are offered; none for an object without one.
    if (group->isNull()) {
        subgroups->setFilter(QStringLiteral("PodgrNo = -1"));
    } else {
        // Group 5 gives the range from 500 up to but not including 600, the same numbering
        // PickGroup divides by.
        const int first = group->asInteger() * 100;
        subgroups->setFilter(QStringLiteral("PodgrNo >= ? AND PodgrNo < ?"), {first, first + 100});
    }
    // Kept outside the try block, so that the filter can be taken off before the choice is used.
    std::optional<int> picked;
    try {
        picked = Pickers.Subgroup();
    } catch (...) {
        // The filter sits on a dataset shared through dm. It has to go on this path too, or later
        // users of the list would see one group only; the error then travels on to
        // GridEditButtonClick.
        subgroups->setFilter(QString());
        throw;
    }
    subgroups->setFilter(QString());
    if (!picked || !EditCurrentRow()) return;
    ds->fieldByName(QStringLiteral("PodgrNo"))->setValue(*picked);
}

void TfrmBuildings::GridDblClick(TVantDBGrid*) {
    tbCardClick();
}

// --- viewers ---------------------------------------------------------------------------------

void TfrmBuildings::tbCardClick() {
    // The card is modal and steps through the same dataset, so another object may be current in
    // the grid once it closes.
    if (connected() && frmBuildingCard) frmBuildingCard->exec();
}

void TfrmBuildings::tbMapViewClick() {
    db::TDataSet* ds = buildings();
    if (!ds || !ds->active() || ds->recNo() < 0) return;
    ShowOnCadastralMap(ds->fieldByName(QStringLiteral("CadastralNo2"))->asString(), CadastralMapKind::Building,
                       QStringLiteral("объект"));
}

void TfrmBuildings::tbGetInetInfoClick() {
    if (!connected() || !frmGetInetData) return;
    // Opened without blocking the tab; the next two calls bring a window that is already open to
    // the front.
    frmGetInetData->show();
    frmGetInetData->raise();
    frmGetInetData->activateWindow();
}

void TfrmBuildings::tbFindClick() {
    if (!Grid || !frmFind || !PostGridEdit(Grid)) return;
    // Attached only when the window serves another grid, so a repeated click does not set it up
    // anew.
    if (frmFind->Grid() != Grid) frmFind->SetGrid(Grid, BuildingsReplaceTarget(Pickers));
    frmFind->show(); // it stays open beside the tab
    frmFind->raise();
}

// --- grid view -------------------------------------------------------------------------------

void TfrmBuildings::tbGridViewClick() {
    if (!Grid || !frmTableView) return;
    frmTableView->clbColumns->clear();
    // The computed columns are hidden in edit mode and then not offered; a column hidden here is
    // offered unticked.
    for (int col = 1; col < kColumnCount; ++col) {
        const TVantField& field = Grid->Column(col).Field;
        if (m_browseModeColumns.HiddenByMode(field)) continue;
        frmTableView->AddColumn(OneLineTitle(field.GetTitle()), col, Grid->GetColWidth(col) != -1);
    }
    if (frmTableView->exec() != QDialog::Accepted) return;
    frmTableView->ApplyToGrid(*Grid);
    // Runs last, so the numbering is done on the columns as the choice left them.
    NumberGridColumns(Grid, 1);
}

void TfrmBuildings::tbCadastralNoLockClick() {
    if (!Grid) return;
    const int row = Grid->GetRow();
    int col = Grid->Col();
    // With the lock on, columns 0 and 1 are fixed, so a cursor standing in the cadastral number
    // moves to column 2, the first one that scrolls.
    if (tbCadastralNoLock->isChecked() && col < 2) col = 2;
    Grid->SetFixedCols(tbCadastralNoLock->isChecked() ? 2 : 1);
    // Column and row were read before the fixed part changed and are put back after it.
    Grid->SetCol(col);
    Grid->SetRow(row);
    Grid->Refresh();
    if (Grid->isVisible()) Grid->setFocus();
}

// --- filter ----------------------------------------------------------------------------------

void TfrmBuildings::SetFilter(const QString& text, const QVariantList& params) {
    // Text and values are stored as a pair, because the values fill the places in the text. If the
    // database rejects the condition, ReloadData empties both.
    FilterText = text;
    FilterParams = params;
    ReloadData(true);
}

void TfrmBuildings::tbFilterClick() {
    if (!PostGridEdit(Grid)) return;
    // Decided by FilterText, not by the button's tick, which the click itself has already flipped.
    if (!FilterText.isEmpty())
        mFilterOffClick();
    else
        mFilterClick();
}

void TfrmBuildings::mFilterClick() {
    if (!Grid || !frmFilter || !buildings()->active()) return;
    // The condition stands on the outer query, where every shown column, the computed ones
    // included, is a column of its own name.
    frmFilter->SetGrid(Grid);
    // Cancelling the dialog leaves the filter that was in force unchanged.
    if (frmFilter->exec() != QDialog::Accepted) return;
    SetFilter(frmFilter->FilterText, frmFilter->FilterParams);
}

void TfrmBuildings::mFilterOffClick() {
    SetFilter(QString(), {});
}

// --- deductions ------------------------------------------------------------------------------

void TfrmBuildings::tbDeductionClick() {
    if (!connected() || RestrictedMode() || !frmDeduction || !PostGridEdit(Grid)) return;
    if (frmDeduction->exec() != QDialog::Accepted) return;
    {
        // The block limits the wait cursor to the writing itself.
        WaitCursor wait;
        RunShowingError([&] { frmDeduction->Apply(dm->ADOKadastrConnection); });
    }
    // Called without a grid, so this tab is marked too and FormShow below re-reads the lookups
    // along with the objects.
    MarkTablesChanged();
    FormShow();
    ReloadData(true);
}

// --- imports and exports ---------------------------------------------------------------------

void TfrmBuildings::AfterImport() {
    MarkTablesChanged(Grid);
    // Eleven or more new records start the main window's tbCompressClick in place of the plain
    // requery; with exactly 10, or without a main window, the tab just reloads.
    if (InsertedRecordCount > 10 && WndMain)
        WndMain->tbCompressClick();
    else
        ReloadData(false);
}

void TfrmBuildings::tbLoadExcelClick() {
    if (!connected() || RestrictedMode() || !Imports.LoadExcel || !PostGridEdit(Grid)) return;
    // Reset before the import, so that the count of an earlier one cannot decide what AfterImport
    // does.
    InsertedRecordCount = 0;
    // When the import returns false, no tab is marked and nothing is reloaded.
    if (Imports.LoadExcel()) AfterImport();
}

void TfrmBuildings::tbLoadXMLClick() {
    if (!connected() || RestrictedMode() || !Imports.LoadXML || !PostGridEdit(Grid)) return;
    InsertedRecordCount = 0;
    if (Imports.LoadXML()) AfterImport();
}

void TfrmBuildings::tbSaveExcelClick() {
    if (!connected() || !PostGridEdit(Grid)) return;
    const QTabWidget* sheets = WndMain ? WndMain->PageControl : nullptr;
    // The sheet's title and the territory's address form the file name, as in "title (address)";
    // without a main window the title part is empty.
    const QString caption = sheets ? sheets->tabText(sheets->indexOf(WndMain->tsBuildings)) : QString();
    ExportGridPartsToExcel(CleanFileName(caption + QStringLiteral(" (") + frmKLADR->GetAddress() + u')'), Grid,
                           SetupParcelsSheet);
    // Whichever object was current before the export, the dataset ends on its first row.
    if (db::TDataSet* ds = buildings(); ds && ds->active()) ds->first();
}

void TfrmBuildings::tbSaveXMLClick() {
    // The conditions run in order: the pending edit is posted last, just before the export, and a
    // row that cannot be posted stops it.
    if (connected() && frmSaveXML && PostGridEdit(Grid)) frmSaveXML->ExportCostResults();
}
