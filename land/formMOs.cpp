#include "land/formMOs.h"

#include "common/core/Plural.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Transaction.h"
#include "common/exchange/SheetSetups.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ToolBarButtons.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/WndMain.h"

#include <QStyle>
#include <QToolButton>

TfrmMOs* frmMOs = nullptr;

namespace {

const TTaxTab::GridLayout& mosGrid() {
    static const TTaxTab::GridLayout layout{
        "DBMOs",
        LandForm::MOs,
        {"No", "Name", "Sbor", "NewSbor", "ChangeRub", "ChangeRaz", "MOsArea", "MinSCCost", "MinNewSCCost",
         "AVSCCost", "AVNewSCCost", "MaxSCCost", "MaxNewSCCost"},
        {"Name"},
        {{2, "Потенциал сбора земельного\r\nналога, руб."},
         {7, "Минимальный УПКС ЗУ, руб./м2"},
         {9, "Средний УПКС ЗУ, руб./м2"},
         {11, "Максимальный УПКС ЗУ, руб./м2"}},
        1,
        6,
        SetupMOsSheet,
        true,
    };
    return layout;
}

db::Connection& connection() {
    return dm->ADOKadastrConnection;
}

} // namespace

TfrmMOs::TfrmMOs(QWidget* parent) : TTaxTab(mosGrid(), parent) {
    setObjectName(QStringLiteral("frmMOs"));
    setWindowTitle(QStringLiteral("Муниципальные образования"));
    tbAdd = AddButton(QStringLiteral("tbAdd"), QStringLiteral("Добавить муниципальное образование"),
                      QStyle::SP_FileDialogNewFolder);
    tbEdit = AddButton(QStringLiteral("tbEdit"), QStringLiteral("Редактировать таблицу муниципальных образований"),
                       QStyle::SP_FileDialogDetailedView, true);
    tbEdit->setChecked(true);
    tbDelete = AddButton(QStringLiteral("tbDelete"), QStringLiteral("Удалить муниципальное образование"),
                         QStyle::SP_DialogDiscardButton);
    tbDeleteAll = AddButton(QStringLiteral("tbDeleteAll"), QStringLiteral("Удалить все муниципальные образования"),
                            QStyle::SP_TrashIcon);
    AddFramesAndViewButtons();
    tbSaveExcel =
        AddButton(QStringLiteral("tbSaveExcel"), QStringLiteral("Выгрузить данные в Excel"), QStyle::SP_ArrowUp);
    tbGraph = AddButton(QStringLiteral("tbGraph"), QStringLiteral("Диаграммы"), QStyle::SP_FileDialogInfoView);

    connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(tbDelete); });
    connect(tbDeleteAll, &QToolButton::clicked, this, [this] { tbDeleteAllClick(); });
    connect(tbSaveExcel, &QToolButton::clicked, this, [this] { tbSaveExcelClick(); });
    connect(tbGraph, &QToolButton::clicked, this, [this] { tbGraphClick(); });

    if (!frmMOs) frmMOs = this;
    if (WndMain) WndMain->DockForm(LandForm::MOs, this);
}

TfrmMOs::~TfrmMOs() {
    if (frmMOs == this) frmMOs = nullptr;
}

db::TDataSet* TfrmMOs::DataSet() const {
    return dm ? dm->adsMOs : nullptr;
}

SqlText TfrmMOs::BuildQuery(const TaxQueryOptions& options) const {
    return BuildMOsQuery(options);
}

TaxTotalsRule TfrmMOs::TotalsRule() const {
    TaxTotalsRule rule;
    rule.areaField = QStringLiteral("MOsArea");
    // A municipality listed once per district of its settlements adds its sums once.
    rule.oncePerValueOf = QStringLiteral("ID");
    rule.minimumSkipsZero = true;
    return rule;
}

bool TfrmMOs::RemoveUnusedPlaceholder() {
    const int id = FindUnspecifiedMO(connection());
    if (id < 0 || !connection().scalar(QStringLiteral("SELECT ID FROM Posels WHERE MOsID = ? LIMIT 1"), {id}).isNull())
        return false;
    // Only a municipality that went is reported: the tidy-up goes on while any tab reports one.
    return DeleteMOs({id}) > 0;
}

void TfrmMOs::IdleUpdateMore(bool open, bool) {
    tbSaveExcel->setEnabled(open && !IsEditMode());
}

qint64 TfrmMOs::DeleteMOs(const QList<qint64>& ids) {
    // Bulk: through the rules of the database a municipality takes its settlements and their plots,
    // up to a whole project.
    db::Transaction transaction(connection(), db::Transaction::Bulk);
    qint64 deleted = 0;
    for (qint64 id : ids) {
        // The database takes the settlements and their plots along with the municipality.
        connection().execute(QStringLiteral("DELETE FROM Rates WHERE MOsID = ?"), {id});
        deleted += connection().execute(QStringLiteral("DELETE FROM MOs WHERE ID = ?"), {id});
    }
    transaction.commit();
    return deleted;
}

// --- commands --------------------------------------------------------------------------------

void TfrmMOs::tbAddClick() {
    db::TDataSet* ds = DataSet();
    if (!connected() || RestrictedMode() || !PostGridEdit(Grid)) return;
    if (!IsEditMode()) {
        tbEdit->setChecked(true);
        tbEditClick();
    }
    // The new municipality and its rates (the maximum rates of every use kind) go in together.
    try {
        db::Transaction transaction(connection());
        ds->append();
        ds->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("111"));
        ds->post();
        CopyRatesToMO(ds->currentKey().toInt(), connection());
        transaction.commit();
    } catch (const db::SqlError& e) {
        dm->PostAborted.clear(ds);
        if (ds->isEditing()) ds->cancel();
        ReopenDataSet(ds);
        ShowError(e);
        return;
    }
    // The user types the name now; cancelling removes the municipality again.
    ds->edit();
    ds->fieldByName(QStringLiteral("Name"))->setValue(QString());
    EnterEditingAtFirstColumn();
}

void TfrmMOs::tbDeleteClick(QObject* sender) {
    db::TDataSet* ds = DataSet();
    // The municipality's ID: in browse mode the rows are held by position, not by it.
    if (!connected() || RestrictedMode() || !ds->active() || ds->recNo() < 1) return;
    const QVariant id = ds->fieldByName(QStringLiteral("ID"))->value();
    if (id.isNull()) return;
    DeleteAndReopen(ds, Grid, [&] {
        // A fresh placeholder row goes without a question.
        if (sender && !dm->PostAborted.isSet(ds)) {
            const int settlements =
                connection().scalar(QStringLiteral("SELECT COUNT(*) FROM Posels WHERE MOsID = ?"), {id}).toInt();
            const QString question =
                settlements > 0
                    ? QStringLiteral("При удалении выделенной записи с таблицы \"Населенные пункты\"\r\n") +
                          SettlementsNoun().countedAfter(FutureParticiple(QStringLiteral("удален")), settlements) +
                          QStringLiteral(".\r\n\r\nВы действительно хотите удалить выделенную запись?")
                    : QStringLiteral("Вы действительно хотите удалить выделенную запись?");
            if (AppMessageBox(question, AppMsg::Question) == AppMsg::No) return false;
        }
        DeleteMOs({id.toLongLong()});
        return true;
    });
}

void TfrmMOs::tbDeleteAllClick() {
    db::TDataSet* ds = DataSet();
    if (!connected() || RestrictedMode() || !ds->active() || !PostGridEdit(Grid)) return;
    if (AppMessageBox(QStringLiteral("Вы действительно хотите удалить все муниципальные образования,\r\nсвязанные с "
                                     "ними населенные пункты и земельные участки?"),
                      AppMsg::Question) == AppMsg::No)
        return;
    {
        WaitCursor wait;
        RunShowingError([&] {
            // The municipalities the tab lists, all or none.
            DeleteMOs(ListedIds());
        });
    }
    ReloadData(true);
    if (Grid && Grid->isVisible()) Grid->setFocus();
    MarkTablesChanged();
}
