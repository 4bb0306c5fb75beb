/*
 * Shows tax rates and the resulting tax by kind of use, for an address or for one municipality
 * chosen in frmMO. Rates can be edited or spread to other municipalities only when both a
 * municipality and a category are chosen; QueryOpened records this in m_ratesShown for the rows
 * just read. A change of address goes to the municipality chooser first and then to the query,
 * which takes the municipality from there. After the totals are computed they are stored in dm,
 * and the calculated fields are worked out again from them.
 */
#include "land/formRates.h"

#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/dialogs/FillRatesToMOs.h"
#include "common/dialogs/formFillRates.h"
#include "common/ui/ToolBarButtons.h"
#include "common/dialogs/frameMO.h"
#include "common/exchange/SheetSetups.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/WndMain.h"
#include "land/frameCategory.h"

#include <QAction>
#include <QComboBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TfrmRates* frmRates = nullptr;

namespace {

// Heading numbers are zero-based positions in the field list, for example 2 for Rate, 6 for Dolya
// and 11 for MinSCCost. The edit handler and ApplyRateEditing use positions 2 and 3 as well, so
// the order of the first fields matters there too.
const TTaxTab::GridLayout& ratesGrid() {
    static const TTaxTab::GridLayout layout{
        "DBRates",
        LandForm::Rates,
        {"VRIsNo", "Name", "Rate", "NewRate", "Sbor", "NewSbor", "Dolya", "NewDolya", "ChangeRub", "ChangeRaz",
         "VRIsArea", "MinSCCost", "MinNewSCCost", "AVSCCost", "AVNewSCCost", "MaxSCCost", "MaxNewSCCost"},
        {"Rate", "NewRate"},
        {{2, "Ставка земельного налога, %"},
         {4, "Сбор земельного налога, руб."},
         {6, "Доля земельного налога, %"},
         {11, "Минимальный УПКС ЗУ, руб./м2"},
         {13, "Средний УПКС ЗУ, руб./м2"},
         {15, "Максимальный УПКС ЗУ, руб./м2"}},
        3,
        10,
        SetupRatesSheet,
        true,
    };
    return layout;
}

// A region or a district: characters 6 to 11 of the code are zeros.
bool isRegionOrDistrict(const QString& code) {
    // mid counts from 0, so this takes characters 6 to 11. "7700500000000" gives "000000" and
    // passes; "7700500100000" gives "001000" and fails. A code too short to have all six
    // characters fails as well.
    return code.mid(5, 6) == QStringLiteral("000000");
}

} // namespace

TfrmRates::TfrmRates(QWidget* parent) : TTaxTab(ratesGrid(), parent) {
    setObjectName(QStringLiteral("frmRates"));
    setWindowTitle(QStringLiteral("Ставки налога"));
    tbEdit = AddButton(QStringLiteral("tbEdit"), QStringLiteral("Редактировать таблицу ставок налогов"),
                       QStyle::SP_FileDialogDetailedView, true);
    tbEdit->setChecked(true);
    AddFramesAndViewButtons();
    frmKLADR->OnChange = [this](TfrmKLADR*, const QString& code, const QString&) { AddressChanged(code); };
    // The chooser takes the address of the connection inside dm, so dm must exist before this form
    // is created.
    frmMO = new TfrmMO(&dm->ADOKadastrConnection, ToolBar);
    frmMO->setObjectName(QStringLiteral("frmMO"));
    frmMO->OnChange = [this](TfrmMO*, int) { ReloadData(false); };
    // The municipality chooser goes right after the address, before the view buttons.
    const QList<QAction*> actions = ToolBar->actions();
    // The chooser is inserted before the action that follows the address frame, hence the bound i
    // + 1. The loop walks a copy of the action list, so the insertion does not disturb it.
    for (qsizetype i = 0; i + 1 < actions.size(); ++i)
        if (ToolBar->widgetForAction(actions.at(i)) == frmKLADR) {
            AddToolBarFrame(ToolBar, frmMO, actions.at(i + 1));
            break;
        }
    tbFill = AddButton(QStringLiteral("tbFill"), QStringLiteral("Распространить ставки налогов на другие МО"),
                       QStyle::SP_ArrowForward);
    tbSaveExcel =
        AddButton(QStringLiteral("tbSaveExcel"), QStringLiteral("Выгрузить данные в Excel"), QStyle::SP_ArrowUp);
    tbGraph = AddButton(QStringLiteral("tbGraph"), QStringLiteral("Диаграммы"), QStyle::SP_FileDialogInfoView);

    connect(tbEdit, &QToolButton::clicked, this, [this] {
        tbEditClick();
        if (IsEditMode() && Grid) Grid->SetCol(2); // the current rate
    });
    connect(tbFill, &QToolButton::clicked, this, [this] { tbFillClick(); });
    connect(tbSaveExcel, &QToolButton::clicked, this, [this] { tbSaveExcelClick(); });
    connect(tbGraph, &QToolButton::clicked, this, [this] { tbGraphClick(); });

    if (!frmRates) frmRates = this;
    if (WndMain) WndMain->DockForm(LandForm::Rates, this);
}

TfrmRates::~TfrmRates() {
    if (frmRates == this) frmRates = nullptr;
}

db::TDataSet* TfrmRates::DataSet() const {
    return dm ? dm->adsRates : nullptr;
}

// --- protocol --------------------------------------------------------------------------------

void TfrmRates::FormShow() {
    // A municipality that is gone (or no longer under the address) leaves the choice first, so
    // the reload shows what is chosen.
    const int chosen = frmMO->GetMOID();
    RunShowingError([&] { frmMO->FillList(); });
    if (frmMO->GetMOID() != chosen) NeedsReload = true;
    TTaxTab::FormShow();
}

void TfrmRates::SetMOKLADR(const QString& code) {
    // A code below district level is not passed on; the chooser gets a null string instead.
    RunShowingError([&] { frmMO->SetKLADR(isRegionOrDistrict(code) ? code : QString()); });
}

void TfrmRates::SetProjectKLADR(const QString& kladr) {
    frmKLADR->SetKLADR(kladr);
    SetMOKLADR(kladr);
}

void TfrmRates::ApplyProjectData(const QString& kladr, int categoryId) {
    SetProjectKLADR(kladr);
    frmCategory->SetCategoryID(categoryId);
}

void TfrmRates::AddressChanged(const QString& code) {
    // The chooser must be updated before the reload, because BuildQuery reads the municipality
    // from it.
    SetMOKLADR(code);
    ReloadData(false);
}

void TfrmRates::IdleUpdateMore(bool open, bool rows) {
    const bool editing = open && DataSet()->isEditing();
    // The rates can be edited and spread only while they are a municipality's own.
    tbEdit->setEnabled(rows && m_ratesShown && !RestrictedMode());
    // The municipality cannot be changed during an edit, since that would reload the rows under
    // it.
    frmMO->setEnabled(!editing);
    // isEnabledTo looks at the button's state only up to this form, so a disabled window above it
    // does not count. Filling also needs a municipality to copy from.
    tbFill->setEnabled(tbEdit->isEnabledTo(this) && frmMO->GetMOID() > 0);
    tbSaveExcel->setEnabled(rows);
    tbGraph->setEnabled(rows);
}

// --- query and totals ------------------------------------------------------------------------

SqlText TfrmRates::BuildQuery(const TaxQueryOptions& options) const {
    TaxQueryOptions o = options;
    o.moId = frmMO->GetMOID();
    return BuildRatesQuery(o);
}

void TfrmRates::QueryOpened() {
    // The state is recorded when the query opens, so it describes the rows loaded and not a later
    // choice. Municipality 12 with category -1, for example, gives false, and the rows stay
    // read-only.
    m_ratesShown = frmMO->GetMOID() > 0 && frmCategory->GetCategoryID() > 0;
    ApplyRateEditing();
}

void TfrmRates::GridBuilt() {
    // The grid may be built after the query was opened, so its columns get the current state here.
    ApplyRateEditing();
}

void TfrmRates::ApplyRateEditing() {
    // Rows without a rate row of their own (the sums of an address) are never written.
    DataSet()->setReadOnly(!m_ratesShown);
    // The dataset is locked or unlocked even when there is no grid yet; only the two rate columns
    // need one.
    if (!Grid) return;
    for (int col : {2, 3})
        Grid->Column(col).Field.SetReadOnly(!m_ratesShown);
}

TaxTotalsRule TfrmRates::TotalsRule() const {
    TaxTotalsRule rule;
    rule.areaField = QStringLiteral("VRIsArea");
    rule.minimumSkipsZero = true;
    return rule;
}

void TfrmRates::TotalsComputed(const TaxTotals& totals) {
    // The shares of the use kinds are parts of these totals.
    dm->RatesTotalSbor = totals.sbor;
    dm->RatesTotalNewSbor = totals.newSbor;
    // The totals must be stored first, because the calculated shares are taken from them.
    DataSet()->recalculateFields();
}

QString TfrmRates::ExportTerritory() const {
    QString territory = frmKLADR->GetAddress();
    if (frmMO->GetMOID() > 0) territory += QStringLiteral(", ") + frmMO->cbList->currentText();
    return territory;
}

// --- filling ---------------------------------------------------------------------------------

void TfrmRates::tbFillClick() {
    // A rate still being typed is posted first, so that it is among those spread. The dialog needs
    // its source municipality before it is shown.
    if (!connected() || RestrictedMode() || !m_ratesShown || !PostGridEdit(Grid) || !frmFillRates) return;
    frmFillRates->Source = frmMO;
    if (frmFillRates->exec() != QDialog::Accepted) return;
    FillRates(frmFillRates->ChosenTarget() == TfrmFillRates::Target::Region, frmFillRates->TargetMOs());
}

// The conditions are checked here again, so the method can also be called without the dialog. It
// returns false when nothing was filled, and then the tables are not marked as changed.
bool TfrmRates::FillRates(bool wholeRegion, const QList<int>& moIds) {
    db::TDataSet* ds = DataSet();
    if (!connected() || !ds->active() || !m_ratesShown) return false;
    if (!FillRatesToMOs(dm->ADOKadastrConnection, ds, "VRIsID", wholeRegion, moIds, AppMsg::Error)) return false;
    // The other tabs compute their tax potential from these rates.
    MarkTablesChanged();
    return true;
}
