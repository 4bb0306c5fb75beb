/*
 * Shows the municipalities with their tax sums and lets the user add, rename and delete them.
 * ReloadData builds the query from the territory and the mode and reopens the shared dataset;
 * loading, a change of territory and a change of mode all go through it. Both delete commands
 * count what hangs on the municipalities, ask, and then pass each one to DeleteMO inside
 * DeleteItemsInBatches. DeleteMO has DeleteMOPosels remove the settlements and their objects under
 * the progress dialog before the municipality's own row goes.
 */
#include "building/formMOs.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/TaxQuery.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formDeleteMOsQuestion.h"
#include "common/core/Plural.h"
#include "common/db/BatchDelete.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/dialogs/ProjectDecimals.h"
#include "common/dialogs/formGraph.h"
#include "common/grid/BusyScope.h"
#include "common/grid/DataGridSetup.h"
#include "common/grid/TaxTotals.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/KladrTree.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/IdleTimer.h"
#include "common/ui/ToolBarButtons.h"
#include "common/ui/formProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <optional>

TfrmMOs* frmMOs = nullptr;

namespace {

// The numbers beside the group headings are zero-based positions in the column list: 2 is Sbor, 8
// MinSCCost, 10 AVSCCost and 12 MaxSCCost, each followed by its "New" partner. Inserting or moving
// a column means changing these numbers, and also the column that tbAddClick selects.
const TaxGridLayout& mosLayout() {
    static const TaxGridLayout layout{
        "DBMOs",
        {"No", "Name", "Sbor", "NewSbor", "ChangeRub", "ChangeRaz", "MOsArea", "CountBuildings", "MinSCCost",
         "MinNewSCCost", "AVSCCost", "AVNewSCCost", "MaxSCCost", "MaxNewSCCost"},
        {"Name"},
        {{2, "Потенциал сбора\r\nналога, руб."},
         {8, "Минимальный УПКС, руб./м2"},
         {10, "Средний УПКС, руб./м2"},
         {12, "Максимальный УПКС, руб./м2"}},
        1,
        6,
    };
    return layout;
}

// Uses dm without a test, so callers have to make sure first that the project is connected.
db::Connection& connection() {
    return dm->ADOKadastrConnection;
}

qint64 count(const QString& sql, const QVariantList& params) {
    return connection().scalar(sql, params).toLongLong();
}

// Null while there is no data module; IdleUpdate relies on this to disable its buttons.
db::TDataSet* mos() {
    return dm ? dm->adsMOs : nullptr;
}

// What deleting municipalities takes along.
struct Dependents {
    qint64 settlements = 0;
    qint64 objects = 0;
    qint64 outside = 0; // settlements outside the territory shown
};

// Adds up the counts over all the given municipalities. Objects carry no municipality of their own
// here: they are found through the KLADR codes of its settlements. An empty territory code leaves
// "outside" at zero.
Dependents countDependents(const QList<qint64>& ids, const QString& territoryCode) {
    Dependents d;
    const SqlText territory = TerritoryCondition(QStringLiteral("KLADR"), territoryCode);
    for (qint64 id : ids) {
        d.settlements += count(QStringLiteral("SELECT COUNT(*) FROM Posels WHERE MOsID = ?"), {id});
        d.objects += count(
            QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE KLADR IN (SELECT KLADR FROM Posels WHERE MOsID = ?)"),
            {id});
        if (territory.sql.isEmpty()) continue;
        // A condition that yields NULL would stay NULL under NOT and drop the settlement from the
        // count; COALESCE turns it into 0, so the settlement counts as outside. The ID is bound
        // first because its placeholder comes first in the text.
        d.outside += count(QStringLiteral("SELECT COUNT(*) FROM Posels WHERE MOsID = ? AND NOT COALESCE((") +
                               territory.sql + QStringLiteral("), 0)"),
                           QVariantList{id} + territory.params);
    }
    return d;
}

// The question before one municipality goes: its settlements and, with them, their objects.
QString deleteOneQuestion(const Dependents& d) {
    const QString question = QStringLiteral("Вы действительно хотите удалить выделенную запись?");
    // Objects are reached through settlements, so without settlements there is nothing more to
    // warn of.
    if (d.settlements == 0) return question;
    QString text =
        QStringLiteral("При удалении выделенной записи с таблицы \"Населенные пункты\"\r\n") +
        SettlementsNoun().countedAfter(FutureParticiple(QStringLiteral("удален")), d.settlements);
    if (d.objects > 0)
        text += QStringLiteral(",\r\nс таблицы \"Объекты недвижимости\" ") +
                ObjectsNoun().countedAfter(FutureParticiple(QStringLiteral("удален")), d.objects);
    return text + QStringLiteral(".\r\n\r\n") + question;
}

// The question before several municipalities go with their settlements: every count in full,
// also of the settlements that lie outside the territory shown.
QString deleteManyQuestion(qint64 municipalities, const Dependents& d) {
    QString text = QStringLiteral("Будут удалены муниципальные образования: ") +
                   QString::number(municipalities) + QStringLiteral(",\r\nих населенные пункты: ") +
                   QString::number(d.settlements);
    if (d.outside > 0)
        text += QStringLiteral(" (из них вне выбранной территории: ") + QString::number(d.outside) + u')';
    return text + QStringLiteral(",\r\nобъекты недвижимости этих населенных пунктов: ") +
           QString::number(d.objects) + QStringLiteral(".\r\n\r\nПродолжить удаление?");
}

QString deletedMOsText(qint64 n) {
    return MunicipalitiesNoun().countedAfter(Participle(QStringLiteral("Удален")), n) + u'.';
}

} // namespace

TfrmMOs::TfrmMOs(QWidget* parent) : TTaxTab(mosLayout(), &TWndMain::tsMOs, parent) {
    setObjectName(QStringLiteral("frmMOs"));
    setWindowTitle(QStringLiteral("Муниципальные образования"));
    m_postBeforeExport = true;
    tbAdd = AddButton("tbAdd", "Добавить муниципальное образование", QStyle::SP_FileDialogNewFolder);
    AddEditButton("Редактировать таблицу муниципальных образований");
    tbDelete = AddButton("tbDelete", "Удалить муниципальное образование", QStyle::SP_DialogDiscardButton);
    tbDeleteAll =
        AddButton("tbDeleteAll", "Удалить все отображаемые муниципальные образования", QStyle::SP_TrashIcon);
    ToolBar2->addSeparator();
    AddTerritoryFrame();
    ToolBar2->addSeparator();
    AddGridViewButton();
    AddExportButtons();

    connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(tbDelete); });
    connect(tbDeleteAll, &QToolButton::clicked, this, [this] { tbDeleteAllClick(); });

    // The first instance becomes the global one, and the destructor clears the pointer just for
    // that instance.
    if (!frmMOs) frmMOs = this;
    if (WndMain) WndMain->DockForm(BuildingForm::MOs, this);
}

TfrmMOs::~TfrmMOs() {
    if (frmMOs == this) frmMOs = nullptr;
}

db::TDataSet* TfrmMOs::DataSet() const {
    return mos();
}

// --- protocol --------------------------------------------------------------------------------

void TfrmMOs::LoadTable() {
    if (!connected()) return;
    ReloadData(true);
    // On the first load the grid does not exist yet while ReloadData runs, so UpdateTotals had no
    // footer to fill. The totals are therefore worked out below, once the grid is built. A later
    // load stops here, as does one whose query failed to open.
    if (Grid || !mos()->active()) return;
    BuildGrid();
    if (!IsEditMode()) UpdateTotals();
}

void TfrmMOs::FormShow() {
    if (NeedsReload) ReloadData(true);
    ApplyColumnVisibility();
    if (Grid) Grid->setFocus();
}

void TfrmMOs::IdleUpdate() {
    const db::TDataSet* ds = mos();
    // The tab can be asked for its button states before any project is open, so the dataset and
    // the grid are both tested before anything is read from them.
    const bool open = ds && ds->active() && Grid;
    if (!open) {
        for (QToolButton* b : {tbAdd, tbEdit, tbDelete, tbDeleteAll, tbGridView, tbSaveExcel, tbGraph})
            b->setEnabled(false);
        return;
    }
    const bool rows = ds->recordCount() > 0;
    const bool write = mayWrite();
    const bool browse = !IsEditMode();
    tbAdd->setEnabled(write);
    for (QToolButton* b : {tbEdit, tbDelete, tbDeleteAll})
        b->setEnabled(rows && write);
    // An inserted row leaves the territory free: it is not listed under one until it is posted.
    frmKLADR->setEnabled(ds->state() != db::TDataSet::State::Edit);
    // Grid view and export wait until editing has ended; the graph also needs at least one row and
    // its own window.
    tbGridView->setEnabled(browse);
    tbSaveExcel->setEnabled(browse);
    tbGraph->setEnabled(rows && browse && frmGraph);
    // A restricted user reads the names but types none.
    KeepRestrictedBrowsing(Grid, !write, false);
}

// --- query and totals ------------------------------------------------------------------------

void TfrmMOs::ReloadData(bool keepPosition) {
    if (!connected()) return;
    WaitCursor wait;
    db::TDataSet* ds = mos();
    // A tidy-up that fails still lets the rows be shown.
    TidyUpAtReload();
    // When the query fails, the function returns before NeedsReload is cleared, so a pending
    // reload is tried again at the next showing.
    if (!RunShowingError([&] {
            ObjectSumsOptions options;
            options.kladr = frmKLADR->GetKLADR();
            options.lenSCCost = ProjectDecimals(dm, "LenSCCost", 4);
            options.lenCost = ProjectDecimals(dm, "LenCost", 4);
            options.lenSbor = ProjectDecimals(dm, "LenSbor", 0);
            const SqlText query = BuildMOsQuery(!IsEditMode(), options);
            // The key has to be read while the dataset is still open, since closing it loses the
            // current row. It is looked up again after the reopening.
            const QVariant id = keepPosition && ds->active() ? ds->currentKey() : QVariant();
            ds->close();
            ds->setCommandText(query.sql, query.params);
            ds->open();
            if (!id.isNull()) ds->locateKey(id.toLongLong());
        }))
        return;
    ShowModeTotals();
    NeedsReload = false;
}

// Returns true just when a row was really removed. Without write access nothing is tried.
bool TfrmMOs::TidyUp() {
    if (!connected() || !mayWrite()) return false;
    bool removed = false;
    RunShowingError([&] {
        // The placeholder municipality goes, with its rate rows, once no settlement refers to it.
        const int placeholder = FindUnspecifiedMO(connection());
        // LIMIT 1 stops at the first settlement found. A null result means that no row matched, so
        // the placeholder is free to go; a negative ID means there is no placeholder.
        if (placeholder < 0 ||
            !connection().scalar(QStringLiteral("SELECT 1 FROM Posels WHERE MOsID = ? LIMIT 1"), {placeholder}).isNull())
            return;
        removed = connection().execute(QStringLiteral("DELETE FROM MOs WHERE ID = ?"), {placeholder}) > 0;
    });
    return removed;
}

void TfrmMOs::UpdateTotals() {
    if (!connected() || !Grid || Grid->Footer.RowCount < 1) return;
    TaxTotalsRule rule;
    rule.areaField = QStringLiteral("MOsArea");
    rule.countField = QStringLiteral("CountBuildings");
    // A municipality with a minimum of 0 must not set the overall one: from 0, 120 and 300 the
    // minimum is 120.
    rule.minimumSkipsZero = true;
    rule.minimumArea = -1; // totals whenever there are rows
    // Each row's own average, unrounded, weighted by its area.
    rule.roundAverages = false;
    // Weighting matters: averages of 100 over 10 m2 and 200 over 30 m2 give 7000 / 40 = 175, where
    // a plain mean would give 150.
    ShowTabTotals(Grid, *mos(), rule);
}

void TfrmMOs::TerritoryChanged(const QString&) {
    // The position is not kept, because the row that was current may not belong to the new
    // territory.
    ReloadData(false);
}

// --- commands --------------------------------------------------------------------------------

void TfrmMOs::ModeChanged() {
    // The query depends on the mode, so the rows are read anew and the current municipality is
    // found again by its key.
    ReloadData(true);
}

void TfrmMOs::tbAddClick() {
    // A row still being typed is posted first; a refused one stays to be mended.
    if (!connected() || !mayWrite() || !PostGridEdit(Grid)) return;
    // The switch to editing comes before the append: a change of mode reloads the dataset, and
    // closing it would lose a row just begun.
    tbEdit->setChecked(true);
    ApplyColumnVisibility();
    if (!SetGridEditMode(Grid, true)) return;
    // The user types the name; the post creates the municipality with its rate rows.
    mos()->append();
    if (Grid) {
        // Column 1 is Name, the field the user has to fill in.
        Grid->SetCol(1);
        Grid->setFocus();
    }
}

void TfrmMOs::tbDeleteClick(QObject*) {
    db::TDataSet* ds = mos();
    if (!connected() || !mayWrite() || !ds->active()) return;
    // A row that was never posted does not exist in the database, so dropping it needs neither a
    // question nor a deletion.
    if (ds->state() == db::TDataSet::State::Insert) {
        ds->cancel();
        return;
    }
    const QVariant id = ds->currentKey();
    if (id.isNull()) return;
    Dependents d;
    // The territory is left empty because the question for a single municipality does not mention
    // settlements outside it. If counting fails, the command ends before anything is asked.
    if (!RunShowingError([&] { d = countDependents({id.toLongLong()}, QString()); })) return;
    if (AppMessageBox(deleteOneQuestion(d), AppMsg::Question) == AppMsg::No) return;
    // Nothing closes the project or the window under the deletion.
    const RunningWrite writing(*dm);
    qint64 deleted = 0;
    RunShowingError([&] {
        // The batch holds this one municipality, so "deleted" ends as 1 when it went completely
        // and as 0 after a stop or a failure.
        db::DeleteItemsInBatches(connection(), DeleteBatchRows, deleted,
                                 [&](db::ItemBatches& batches) { DeleteMO(id.toLongLong(), batches); });
    });
    // The row is looked up by its key again so that the record removed from the list is the
    // deleted one, whichever row is current by now.
    if (deleted > 0 && ds->locateKey(id.toLongLong())) ds->deleteRecord();
    // This tests the count taken beforehand and not "deleted": a stop halfway removes some
    // settlements although the municipality stays, and the sums shown are then out of date.
    if (d.settlements > 0) {
        if (!IsEditMode()) ReloadData(true);
        MarkTablesChanged(Grid);
    }
    if (Grid && Grid->isVisible()) Grid->setFocus();
    if (frmBuildings) frmBuildings->ReloadData(false);
}

// Returns false when the user stopped it, which tells tbDeleteAllClick to end its loop. The
// savepoint is released in that case too; an exception leaves the function before the release and
// so undoes this municipality.
bool TfrmMOs::DeleteMO(qint64 id, db::ItemBatches& batches) {
    // The municipality goes with its settlements or, after a failure, none of it; a stop keeps
    // the settlements deleted before it and the municipality.
    db::Savepoint whole(connection());
    qint64 rows = 0;
    const bool all = DeleteMOPosels(id, rows);
    // Its rate rows go with it (a rule of the database).
    if (all) rows += connection().execute(QStringLiteral("DELETE FROM MOs WHERE ID = ?"), {id});
    whole.release();
    // Rows and municipalities are reported separately. A municipality with 40 settlements and 500
    // objects adds 541 rows and one item; a stopped one adds the rows already deleted and no item.
    batches.add(rows, all ? 1 : 0);
    return all;
}

// Adds the deleted rows to "rows" and returns true when no settlement is left over. It also
// returns false when it cannot begin, for lack of write access or of the progress dialog, and the
// municipality then stays.
bool TfrmMOs::DeleteMOPosels(qint64 id, qint64& rows) {
    if (!connected() || !mayWrite()) return false;
    // All codes are collected first, and the inner block ends the query before the deletions
    // start, so no rows are removed from a table that is still being read.
    QStringList codes;
    {
        db::Statement select(connection(), QStringLiteral("SELECT KLADR FROM Posels WHERE MOsID = ?"));
        select.bind(1, id);
        while (select.step())
            codes << select.columnText(0);
    }
    if (!frmProgress) return false;
    const RunningWrite writing(*dm);
    BusyScope busy(window());
    frmProgress->setWindowTitle(QStringLiteral("Удаление поселков муниципального образования"));
    frmProgress->pb->setRange(0, int(codes.size()));
    frmProgress->pb->setValue(0);
    frmProgress->Label->setText(mos()->lookup(QStringLiteral("ID"), {id}, QStringLiteral("Name")).toString());
    if (!frmProgress->isVisible()) frmProgress->show();
    // Holding the shared pointer keeps this tree alive through the loop, even if the messages
    // handled on the way replace the data module's tree.
    const std::shared_ptr<const KladrTree> tree = dm->RegionTree();
    int deleted = 0;
    for (const QString& code : codes) {
        frmProgress->pb->setValue(deleted + 1);
        frmProgress->Label->setText(tree ? tree->AddressByKLADR(code) : code);
        // Handling messages lets a click on cancel arrive. The test follows at once and before the
        // two deletions, so a stop falls between settlements and never between a settlement and
        // its objects. Closing the progress window counts as a stop as well.
        PumpMessages();
        if (frmProgress->Cancelled || !frmProgress->isVisible()) break;
        // A settlement goes with its objects: a failure undoes the whole municipality.
        rows += connection().execute(QStringLiteral("DELETE FROM Buildings WHERE KLADR = ?"), {code});
        rows += connection().execute(QStringLiteral("DELETE FROM Posels WHERE KLADR = ?"), {code});
        ++deleted;
    }
    // With no settlements the loop does not run and 0 >= 0 gives true, so the municipality itself
    // can go. A stop after 3 of 5 settlements gives false.
    return deleted >= codes.size();
}

void TfrmMOs::tbDeleteAllClick() {
    db::TDataSet* ds = mos();
    // Posting the edited row stands last in the condition because it has an effect: it is tried
    // when all the other requirements are met. A refused post ends the command.
    if (!connected() || !mayWrite() || !ds->active() || !frmDeleteMOsQuestion || !frmProgress ||
        !PostGridEdit(Grid))
        return;
    if (frmDeleteMOsQuestion->exec() != QDialog::Accepted) return;
    // When neither of the two choices is set, all the listed municipalities are candidates.
    const bool noLink = frmDeleteMOsQuestion->rbDelNoLink->isChecked();
    const bool chosen = frmDeleteMOsQuestion->rbDelSelect->isChecked();
    const QList<QVariant> checked = frmDeleteMOsQuestion->CheckedIds();
    // Nothing closes the project or the window under the deletion.
    std::optional<RunningWrite> writing(std::in_place, *dm);
    qint64 deleted = 0;
    // Set before the first deletion is tried, unlike "deleted", which counts complete
    // municipalities. It thus also covers a stop or failure within the first one, after which the
    // tables have to be read again.
    bool written = false;
    bool failed = false;
    {
        BusyScope busy(window(), ds, Grid);
        try {
            // The candidates among the listed municipalities, in the order they are listed.
            QList<qint64> ids;
            // The rows are read by position from the open dataset, so municipalities hidden by the
            // chosen territory are not touched.
            const int key = ds->fieldByName(QStringLiteral("ID"))->index();
            for (int row = 0; row < ds->recordCount(); ++row) {
                const QVariant id = ds->fieldValueAt(row, key);
                if (chosen && !checked.contains(id)) continue;
                // The link is looked up in the database for each row and covers settlements in all
                // territories, not just the one shown.
                if (noLink && count(QStringLiteral("SELECT COUNT(KLADR) FROM Posels WHERE MOsID = ?"), {id}) > 0)
                    continue;
                ids << id.toLongLong();
            }
            // Settlements go only after their full count was seen, those outside the territory too.
            const Dependents d = countDependents(ids, frmKLADR->GetKLADR());
            // Municipalities picked for having no settlements give a count of zero here, so this
            // second question does not come up for them. Answering No leaves before anything is
            // written.
            if (d.settlements > 0 &&
                AppMessageBox(deleteManyQuestion(ids.size(), d), AppMsg::Question) == AppMsg::No)
                return;
            frmProgress->setWindowTitle(QStringLiteral("Удаление поселков муниципального образования"));
            // The second bar counts municipalities, while DeleteMOPosels sets the first bar anew
            // for the settlements of each one.
            frmProgress->pb2->setRange(0, int(ids.size()));
            frmProgress->pb2->setValue(0);
            frmProgress->pb2->setVisible(true);
            frmProgress->show();
            // One transaction, committed in batches of municipalities.
            db::DeleteItemsInBatches(connection(), DeleteBatchRows, deleted, [&](db::ItemBatches& batches) {
                for (qint64 id : ids) {
                    frmProgress->pb2->setValue(frmProgress->pb2->value() + 1);
                    PumpMessages();
                    if (frmProgress->Cancelled || !frmProgress->isVisible()) break;
                    written = true;
                    // False means that the user stopped within this municipality, so the remaining
                    // ones are left alone.
                    if (!DeleteMO(id, batches)) break;
                }
            });
        } catch (const db::SqlError& e) {
            failed = true;
            // Batches completed before the error stay deleted, so the message also says how many
            // municipalities are gone.
            ShowError(e, deleted > 0 ? deletedMOsText(deleted) : QString());
        }
        frmProgress->pb2->setVisible(false);
    }
    if (Grid && Grid->isVisible()) Grid->setFocus();
    if (deleted > 0 && !failed) {
        AppMessageBox(deletedMOsText(deleted), AppMsg::Information);
        // The deletion has said what it did and lets the project go. The compaction reopens the
        // database and reloads every tab.
        writing.reset();
        if (WndMain) {
            WndMain->tbCompressClick();
            return;
        }
    } else if (noLink && !failed) {
        AppMessageBox(
            QStringLiteral("Муниципальные образования, не связанные с населенными пунктами, не обнаружены."),
            AppMsg::Information);
    }
    // A stop may have taken settlements of a municipality that stays; no compaction follows a
    // failure (on a full disk it could not be written either).
    if (written) AfterDeletion();
}

// Brings the tabs up to date when no compaction does it: after a stop or failure with nothing to
// compact, or when there is no main window. The objects tab is reloaded at once because objects
// went with the settlements.
void TfrmMOs::AfterDeletion() {
    ReloadData(true);
    MarkTablesChanged(Grid);
    if (frmBuildings) frmBuildings->ReloadData(false);
}
