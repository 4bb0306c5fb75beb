/*
 * Shows and edits the tax rates of one municipality through a single dataset, dm->adsRates, which
 * feeds the grid and the footer. A change of territory, municipality or mode ends in ReloadData,
 * which builds the query from the two choice frames, the mode and the project's decimals. The
 * totals found in UpdateTotals go back into the dataset's calculated fields. The two fill commands
 * post the pending grid edit first; one then copies rates to other municipalities, the other runs
 * a worker under the progress window.
 */
#include "building/formRates.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/RatesQuery.h"
#include "building/ThreadFillRates.h"
#include "building/WindowMain.h"
#include "building/formEditRates.h"
#include "building/formFillObjectsRates.h"
#include "common/core/Kladr.h"
#include "common/db/ControlsDisabled.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/FillRatesToMOs.h"
#include "common/dialogs/ProjectDecimals.h"
#include "common/dialogs/formFillRates.h"
#include "common/dialogs/formGraph.h"
#include "common/dialogs/frameMO.h"
#include "common/grid/DataGridSetup.h"
#include "common/grid/TaxTotals.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"
#include "common/ui/formProgress.h"

#include <QComboBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TfrmRates* frmRates = nullptr;

namespace {

const TaxGridLayout& ratesLayout() {
    // The number before each title is an index in the field list above it, counted from 0: 2 is
    // Rate, 4 is Sbor, 11 is MinSCCost. Inserting or moving a field shifts these numbers.
    static const TaxGridLayout layout{
        "DBRates",
        {"VRIsNo", "Name", "Rate", "NewRate", "Sbor", "NewSbor", "Dolya", "NewDolya", "ChangeRub", "ChangeRaz",
         "VRIsArea", "MinSCCost", "MinNewSCCost", "AVSCCost", "AVNewSCCost", "MaxSCCost", "MaxNewSCCost"},
        {"Rate", "NewRate"},
        {{2, "Ставка налога, %"},
         {4, "Сбор налога, руб."},
         {6, "Доля налога, %"},
         {11, "Минимальный УПКС, руб./м2"},
         {13, "Средний УПКС, руб./м2"},
         {15, "Максимальный УПКС, руб./м2"}},
        3,
        10,
    };
    return layout;
}

// These are the positions of Rate and NewRate in the layout's field list and must change together
// with it.
constexpr int kRateColumn = 2;
constexpr int kNewRateColumn = 3;

const QString kRestricted = QStringLiteral("Пользователь с ограниченными правами не может изменять ставки налога");

} // namespace

TfrmRates::TfrmRates(QWidget* parent) : TTaxTab(ratesLayout(), &TWndMain::tsRates, parent) {
    setObjectName(QStringLiteral("frmRates"));
    setWindowTitle(QStringLiteral("Ставки налога"));
    AddEditButton("Редактировать таблицу ставок налогов");
    ToolBar2->addSeparator();
    AddTerritoryFrame();
    ToolBar2->addSeparator();
    frmMO = new TfrmMO(&dm->ADOKadastrConnection, ToolBar2);
    frmMO->setObjectName(QStringLiteral("frmMO"));
    frmMO->OnChange = [this](TfrmMO*, int id) { MOChanged(id); };
    AddToolBarFrame(ToolBar2, frmMO);
    ToolBar2->addSeparator();
    AddGridViewButton();
    ToolBar2->addSeparator();
    tbFill = AddButton("tbFill", "Распространить ставки налогов на другие МО", QStyle::SP_ArrowForward);
    tbFillObjects =
        AddButton("tbFillObjects", "Распространить ставки налогов на объекты недвижимости", QStyle::SP_ArrowDown);
    ToolBar2->addSeparator();
    AddExportButtons();
    ToolBar2->addSeparator();

    connect(tbFill, &QToolButton::clicked, this, [this] { tbFillClick(); });
    connect(tbFillObjects, &QToolButton::clicked, this, [this] { tbFillObjectsClick(); });

    // The first instance holds the global, and the destructor clears it only when it points to
    // that same instance.
    if (!frmRates) frmRates = this;
    if (WndMain) WndMain->DockForm(BuildingForm::Rates, this);
}

TfrmRates::~TfrmRates() {
    if (frmRates == this) frmRates = nullptr;
}

db::TDataSet* TfrmRates::DataSet() const {
    return dm->adsRates;
}

// --- protocol --------------------------------------------------------------------------------

void TfrmRates::LoadTable() {
    if (!connected()) return;
    ReloadData();
    // The grid is built once, and only over a dataset that opened; a later call just reloads.
    if (Grid || !dm->adsRates->active()) return;
    BuildGrid();
    Grid->OnEditButtonClick = [this](TVantDBGrid*) { GridEditButtonClick(); };
    // ReloadData ran before the grid existed, when SetRateButtons and UpdateTotals return without
    // doing anything, so both are repeated here.
    SetRateButtons(IsEditMode() && frmMO->GetMOID() > 0);
    if (!IsEditMode()) UpdateTotals();
}

void TfrmRates::SetProjectKLADR(const QString& kladr) {
    frmKLADR->SetKLADR(kladr);
    RunShowingError([&] { frmMO->SetKLADR(kladr); });
}

void TfrmRates::ApplyProjectData(const QString& kladr, int) {
    SetProjectKLADR(kladr);
}

void TfrmRates::FormShow() {
    // ReloadData clears NeedsReload only after the query has opened, so a reload that failed is
    // tried again at the next show.
    if (NeedsReload) ReloadData();
    ApplyColumnVisibility();
    const int chosen = frmMO->GetMOID();
    RunShowingError([&] { frmMO->FillList(); });
    // A municipality that is gone leaves the choice: show what is chosen now.
    if (frmMO->GetMOID() != chosen) ReloadData();
    if (Grid) Grid->setFocus();
}

void TfrmRates::IdleUpdate() {
    const db::TDataSet* ds = dm ? dm->adsRates : nullptr;
    const bool open = ds && ds->active() && Grid;
    if (!open) {
        for (QToolButton* b : {tbGridView, tbFill, tbFillObjects, tbSaveExcel, tbGraph})
            b->setEnabled(false);
        return;
    }
    const bool rows = ds->recordCount() > 0;
    const bool editing = ds->isEditing();
    // Either frame would make ReloadData close the dataset under an unposted row, so both stay
    // locked while a row is being edited.
    frmKLADR->setEnabled(!editing);
    frmMO->setEnabled(!editing);
    tbGridView->setEnabled(!IsEditMode());
    // A restricted user sees the rates but writes none of them, nor goes into edit mode.
    const bool write = mayWrite();
    tbEdit->setEnabled(write);
    // isEnabledTo(this) ignores a disabled state inherited from the tab or its window, so the fill
    // buttons follow the edit button's own state. Both need a chosen municipality as the source of
    // the rates.
    tbFill->setEnabled(tbEdit->isEnabledTo(this) && frmMO->GetMOID() > 0 && write);
    tbFillObjects->setEnabled(tbFill->isEnabledTo(this));
    tbSaveExcel->setEnabled(rows);
    tbGraph->setEnabled(rows && frmGraph);
    KeepRestrictedBrowsing(Grid, !write, false);
}

// --- query and totals ------------------------------------------------------------------------

int TfrmRates::RatesMunicipality() const {
    const int chosen = frmMO->GetMOID();
    // Edit mode returns the choice unchanged, so another municipality never stands in for it
    // there.
    if (chosen > 0 || IsEditMode()) return chosen;
    // In browse mode the lowest ID stands in for a missing choice: with IDs 3 and 7 the result is
    // 3. An empty table gives -1.
    const QVariant first = dm->ADOKadastrConnection.scalar(QStringLiteral("SELECT ID FROM MOs ORDER BY ID LIMIT 1"));
    return first.isNull() ? -1 : first.toInt();
}

void TfrmRates::SetRateButtons(bool shown) {
    if (!Grid) return;
    for (int col : {kRateColumn, kNewRateColumn})
        Grid->Column(col).ButtonStyle = shown ? 1 : 0;
}

void TfrmRates::ReloadData() {
    if (!connected()) return;
    WaitCursor wait;
    db::TDataSet* ds = dm->adsRates;
    // The buttons go before the query runs, so a failed open leaves none on the rate columns. They
    // return only in edit mode with a municipality chosen.
    SetRateButtons(false);
    RatesQueryOptions options;
    options.viewMode = !IsEditMode();
    options.moId = frmMO->GetMOID();
    options.kladr = frmKLADR->GetKLADR();
    options.lenSCCost = ProjectDecimals(dm, "LenSCCost", 4);
    options.lenCost = ProjectDecimals(dm, "LenCost", 4);
    options.lenSbor = ProjectDecimals(dm, "LenSbor", 0);
    // RatesMunicipality may query the database, so it runs inside the guarded block too. moId
    // keeps the raw choice while ratesMoId may hold the substitute: with nothing chosen in browse
    // mode and 3 as the lowest ID, only ratesMoId becomes 3.
    if (!RunShowingError([&] {
            options.ratesMoId = RatesMunicipality();
            const SqlText query = BuildRatesQuery(options);
            ds->close();
            ds->setCommandText(query.sql, query.params);
            ds->open();
        }))
        return;
    if (IsEditMode()) SetRateButtons(options.moId > 0);
    ShowModeTotals();
    NeedsReload = false;
}

void TfrmRates::UpdateTotals() {
    if (!connected() || !Grid || Grid->Footer.RowCount < 1) return;
    TaxTotalsRule rule;
    rule.areaField = QStringLiteral("VRIsArea");
    rule.minimumSkipsZero = true;
    rule.minimumArea = -1; // totals whenever there are rows
    db::TDataSet* ds = dm->adsRates;
    const TaxTotals totals = ShowTabTotals(Grid, *ds, rule);
    // The groups' shares are parts of these totals.
    TotalSbor = totals.sbor;
    TotalNewSbor = totals.newSbor;
    {
        db::ControlsDisabled off(ds);
        // The shares depend on totals known only after the rows have been summed, so the
        // calculated fields are worked out again. The inner block ends the guard before first(),
        // so the grid's controls are active again for that move.
        ds->recalculateFields();
    }
    ds->first();
}

// --- territory and municipality ---------------------------------------------------------------

void TfrmRates::TerritoryChanged(const QString& code) {
    // A region or a district lists its municipalities; a city or a locality none.
    RunShowingError([&] { frmMO->SetKLADR(code.mid(5, 6) == QStringLiteral("000000") ? code : QString()); });
    // This runs even if the municipality list failed to refresh, since that error was only shown.
    // By the test above, 5000100000000 passes its code to the list, while 5000100300000, with
    // 003000 from index 5, passes an empty one.
    ReloadData();
}

void TfrmRates::MOChanged(int moId) {
    ReloadData();
    // The emptiness test needs the freshly opened rows. Checking active() first keeps a failed
    // query from being taken for a municipality without rates.
    if (moId <= 0 || !dm->adsRates->active() || dm->adsRates->recordCount() > 0) return;
    // A municipality without rate rows gets them, one per group, at the groups' maximum rates.
    if (!mayWrite()) return;
    if (!RunShowingError([&] {
            db::Transaction transaction(dm->ADOKadastrConnection);
            CopyRatesToMO(moId, dm->ADOKadastrConnection);
            transaction.commit();
        }))
        return;
    ReloadData();
}

// --- commands --------------------------------------------------------------------------------

void TfrmRates::GridEditButtonClick() {
    if (!connected() || !Grid || !frmEditRates) return;
    db::TDataSet* ds = dm->adsRates;
    // The current column decides which rate is edited; on a column other than the two rates the
    // method returns without opening the dialog.
    const QString field = Grid->Column(Grid->Col()).Field.FieldName;
    if (field == QStringLiteral("Rate"))
        frmEditRates->setWindowTitle(QStringLiteral("Действующая ставка налога "));
    else if (field == QStringLiteral("NewRate"))
        frmEditRates->setWindowTitle(QStringLiteral("Планируемая ставка налога "));
    else
        return;
    // The grid hands over its pending cell text before the field is read, so the dialog starts
    // from what was typed.
    Grid->UpdateData();
    frmEditRates->RateText = ds->fieldByName(field)->asString();
    if (frmEditRates->exec() != QDialog::Accepted) return;
    // Editing starts only after the dialog is accepted, so a cancel leaves the field's value
    // alone.
    ds->edit();
    ds->fieldByName(field)->setValue(frmEditRates->RateText);
    PostGridEdit(Grid);
}

void TfrmRates::ModeChanged() {
    // Columns 0 and 1 hold no rate, so the cursor moves from them to Rate; further right it stays.
    if (IsEditMode() && Grid && Grid->Col() < kRateColumn) Grid->SetCol(kRateColumn);
    ReloadData();
}

void TfrmRates::tbFillClick() {
    // The pending edit must be posted first, because the copy takes its rates from this dataset. A
    // failed post ends the command.
    if (!connected() || !PostGridEdit(Grid) || !frmFillRates) return;
    frmFillRates->Source = frmMO;
    if (frmFillRates->exec() != QDialog::Accepted) return;
    FillRatesToMOs(frmFillRates->ChosenTarget() == TfrmFillRates::Target::Region, frmFillRates->TargetMOs());
}

bool TfrmRates::FillRatesToMOs(bool wholeRegion, const QList<int>& moIds) {
    db::TDataSet* ds = dm->adsRates;
    if (!connected() || !ds->active()) return false;
    // The leading :: reaches the shared function; the bare name would find this member, which
    // takes only two arguments.
    return ::FillRatesToMOs(dm->ADOKadastrConnection, ds, "VRIsNo", wholeRegion, moIds, AppMsg::Information);
}

void TfrmRates::tbFillObjectsClick() {
    if (!connected() || !PostGridEdit(Grid) || !frmFillObjectsRates) return;
    frmFillObjectsRates->Connection = &dm->ADOKadastrConnection;
    frmFillObjectsRates->TerritoryKLADR = frmKLADR->GetKLADR();
    frmFillObjectsRates->ChosenMO = frmMO->GetMOID();
    if (frmFillObjectsRates->exec() != QDialog::Accepted) return;
    QList<int> ids;
    if (frmFillObjectsRates->rbFillAllMO->isChecked()) {
        if (!RunShowingError([&] {
                // The choice of all municipalities reads the whole MOs table, whatever territory
                // is chosen in the tab.
                db::Statement all(dm->ADOKadastrConnection,
                                  QStringLiteral("SELECT ID, Name FROM MOs ORDER BY Name"));
                while (all.step())
                    ids << all.columnInt(0);
            }))
            return;
    } else {
        ids = frmFillObjectsRates->CheckedMOs();
    }
    ApplyRatesToMOs(ids);
}

bool TfrmRates::ApplyRatesToMOs(const QList<int>& moIds) {
    if (!connected() || !frmProgress) return false;
    if (!mayWrite()) {
        AppMessageBox(kRestricted, AppMsg::Error);
        return false;
    }
    auto* worker = NewWorker<TFillObjectsRates>(this);
    worker->Municipalities = moIds;
    worker->RegionTree = dm->RegionTree();
    // The worker is given the database path, not the tab's connection.
    worker->SetDatabasePath(Tdm::DatabasePath());
    frmProgress->setWindowTitle(QStringLiteral("Обновление ставок налогов"));
    frmProgress->pb->setRange(0, int(moIds.size()));
    frmProgress->pb->setValue(0);
    worker->SetProgressDialog(frmProgress);
    worker->start();
    frmProgress->exec();
    // The dialog's closing does not prove that the thread has ended. wait() must come before the
    // results are read and the worker is deleted.
    worker->wait();
    const bool written = worker->Written();
    const bool failed = !worker->ErrorText().isEmpty();
    delete worker;
    // Written and failed are judged apart: a run that wrote something and then failed still marks
    // the tables changed, yet returns false.
    if (written) {
        // The objects' rates changed: every tax potential shown elsewhere, and the sums here.
        MarkTablesChanged(Grid);
        if (!IsEditMode()) ReloadData();
    }
    return !failed;
}

QString TfrmRates::ExportTerritory() const {
    // With no municipality text the address stands alone, without a trailing comma.
    const QString mo = frmMO->cbList->currentText();
    return frmKLADR->GetAddress() + (mo.isEmpty() ? QString() : QStringLiteral(", ") + mo);
}
