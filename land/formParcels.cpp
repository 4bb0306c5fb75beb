#include "land/formParcels.h"

#include "common/core/CadastralNo.h"
#include "common/core/Kladr.h"
#include "common/core/Plural.h"
#include "common/core/TitleText.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/dialogs/formFilter.h"
#include "common/dialogs/formFind.h"
#include "common/dialogs/formPosels2.h"
#include "common/dialogs/formTableView.h"
#include "common/exchange/SaveExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/exchange/formSaveXML.h"
#include "common/grid/DataGridSetup.h"
#include "common/grid/GridEditing.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppEvents.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/CadastralMap.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/IdleTimer.h"
#include "common/ui/ToolBarButtons.h"
#include "common/ui/formProgress.h"
#include "land/DataMode.h"
#include "land/ExcelImport.h"
#include "land/Function.h"
#include "land/ParcelsQuery.h"
#include "land/ParcelsSearch.h"
#include "land/WndMain.h"
#include "land/formGetInetData.h"
#include "land/formLoadOKS.h"
#include "land/formLoadXML.h"
#include "land/formParcelCard.h"
#include "land/formVRI.h"
#include "land/frameCategory.h"

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmParcels* frmParcels = nullptr;

QString DuplicateGroupsDoneText(bool mark, qint64 groups) {
    if (mark) {
        const PluralNoun noun{QStringLiteral(" группа"), QStringLiteral(" группы"), QStringLiteral(" групп"),
                              Gender::Feminine};
        return noun.countedAfter(Participle(QStringLiteral("Помечен")), groups) +
               QStringLiteral(" дубликатов.");
    }
    // "с" takes the genitive: "с 1 группы", "с 2 групп".
    const PluralNoun noun{QStringLiteral(" группы"), QStringLiteral(" групп"), QStringLiteral(" групп")};
    return QStringLiteral("Снята пометка с ") + noun.counted(groups) + QStringLiteral(" дубликатов.");
}

namespace {

// The columns of the grid "DBParcels", in order, with the tab's own settings.
constexpr TDataGridColumn kColumns[] = {
    {"No"},
    {"CadastralNo2"},
    {"CadastralBlock"},
    {"ParcelsName", -1, false, nullptr, true},
    {"Right"},
    {"RazrIsp"},
    {"RazrIspDoc"},
    {"InnerCadastralNos"},
    {"InnerNames"},
    {"InnerDests"},
    {"NameCodeCalc"},
    {"CodeCalc"},
    {"CodeVidaRazrIsp"},
    {"SegmentNo", 0, true},
    {"CategoryID", 1},
    {"Address"},
    {"Elaboration"},
    {"Other"},
    {"MOsName", 1},
    {"AddrPosel", 1, true, "KLADR"},
    {"KLADR", 1},
    {"ZorName", -1, false, "ZorID", true},
    {"Area"},
    {"PSCCost"},
    {"PNewSCCost"},
    {"PCost"},
    {"PNewCost"},
    {"ChangeCost"},
    {"Payer", -1, false, nullptr, true},
    {"PRate"},
    {"PNewRate"},
    {"PSbor"},
    {"PNewSbor"},
    {"ChangeRub"},
    {"ParentCadastralNo"},
    {"Note"},
    {"Note2"},
    {"DateSaveXML"},
    {"DocNoXML"},
    {"DocNameXML"},
    {"DocDateXML"},
};
constexpr int kColumnCount = int(std::size(kColumns));
constexpr int kParentNoColumn = 34;

// Captions merged over columns first..last of header row 0.
struct HeaderGroup {
    int first;
    int last;
    const char* caption;
};
constexpr HeaderGroup kGroups[] = {
    {7, 9, "Объекты недвижимости в пределах участка"},
    {10, 13, "Сегментация объектов недвижимости"},
    {37, 40, "Выгрузка в XML по датам"},
};

// The columns computed from rates: shown in view mode only.
const QStringList kViewOnlyFields{"ChangeCost", "PRate", "PNewRate", "PSbor", "PNewSbor", "ChangeRub"};

const QStringList kNameKinds{"Землепользование", "Единое землепользование", "Обособленный участок",
                             "Условный участок", "Значение неопределено"};

bool connected() {
    return dm && dm->IsConnected();
}

db::TDataSet* parcels() {
    return dm ? dm->adsParcels : nullptr;
}

} // namespace

TfrmParcels::TfrmParcels(QWidget* parent) : TTabForm(parent), m_browseModeColumns(kViewOnlyFields, 2) {
    setObjectName(QStringLiteral("frmParcels"));
    setWindowTitle(QStringLiteral("Земельные участки"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolBar();
    layout->addWidget(ToolBar);
    if (!frmParcels) frmParcels = this;
    if (WndMain) WndMain->DockForm(LandForm::Parcels, this);
}

TfrmParcels::~TfrmParcels() {
    if (frmParcels == this) frmParcels = nullptr;
}

QToolButton* TfrmParcels::AddButton(const QString& name, const QString& hint, int icon, bool checkable) {
    return AddToolBarButton(ToolBar, name, hint, icon, checkable);
}

void TfrmParcels::CreateToolBar() {
    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(20, 20));
    tbAdd = AddButton(QStringLiteral("tbAdd"), QStringLiteral("Добавить новый земельный участок"),
                      QStyle::SP_FileDialogNewFolder);
    tbEdit = AddButton(QStringLiteral("tbEdit"), QStringLiteral("Редактировать таблицу участков"),
                       QStyle::SP_FileDialogDetailedView, true);
    tbEdit->setChecked(true);
    tbDelete = AddButton(QStringLiteral("tbDelete"), QStringLiteral("Удалить земельный участок"),
                         QStyle::SP_DialogDiscardButton);
    tbDeleteAll = AddButton(QStringLiteral("tbDeleteAll"), QStringLiteral("Удалить все земельные участки"),
                            QStyle::SP_TrashIcon);
    ToolBar->addSeparator();
    frmCategory = new TfrmCategory(ToolBar);
    frmCategory->setObjectName(QStringLiteral("frmCategory"));
    frmCategory->OnChange = [this](TfrmCategory*, int) { CategoryChanged(); };
    AddToolBarFrame(ToolBar, frmCategory);
    frmKLADR = new TfrmKLADR(ToolBar);
    frmKLADR->setObjectName(QStringLiteral("frmKLADR"));
    frmKLADR->setMinimumWidth(260);
    frmKLADR->OnChange = [this](TfrmKLADR*, const QString& code, const QString&) { AddressChanged(code); };
    AddToolBarFrame(ToolBar, frmKLADR);
    cbZors = new QComboBox(ToolBar);
    cbZors->setObjectName(QStringLiteral("cbZors"));
    cbZors->setToolTip(QStringLiteral("Землепользование (Del - очистить выбор)"));
    cbZors->setMinimumWidth(160);
    cbZors->installEventFilter(this);
    connect(cbZors, &QComboBox::activated, this, [this] { cbZorsSelect(); });
    AddToolBarFrame(ToolBar, cbZors);
    ToolBar->addSeparator();
    tbCard = AddButton(QStringLiteral("tbCard"), QStringLiteral("Карточка участка"), QStyle::SP_FileDialogInfoView);
    tbMapView = AddButton(QStringLiteral("tbMapView"), QStringLiteral("Посмотреть на ПКК Росреестра"),
                          QStyle::SP_DriveNetIcon);
    tbGetInetInfo = AddButton(QStringLiteral("tbGetInetInfo"),
                              QStringLiteral("Обновить информацию об участке с ПКК Росреестра"),
                              QStyle::SP_BrowserReload);
    // The map-service comparison is not offered from this tool bar.
    ToolBar->actions().constLast()->setVisible(false);
    tbGridView = AddButton(QStringLiteral("tbGridView"),
                           QStringLiteral("Управление отображением столбцов в таблице"),
                           QStyle::SP_FileDialogListView);
    tbCadastralNoLock = AddButton(QStringLiteral("tbCadastralNoLock"),
                                  QStringLiteral("Закрепить столбец \"Кадастровый номер\""),
                                  QStyle::SP_ArrowRight, true);
    tbFind = AddButton(QStringLiteral("tbFind"), QStringLiteral("Поиск и замена"),
                       QStyle::SP_FileDialogContentsView);
    tbFilter = AddButton(QStringLiteral("tbFilter"), QStringLiteral("Фильтрация записей"),
                         QStyle::SP_FileDialogToParent, true);
    PopupMenuFilter = new QMenu(tbFilter);
    mFilter = PopupMenuFilter->addAction(QStringLiteral("Фильтрация"), this, [this] { mFilterClick(); });
    mFilterOff =
        PopupMenuFilter->addAction(QStringLiteral("Отключить фильтрацию"), this, [this] { mFilterOffClick(); });
    PopupMenuFilter->addSeparator();
    mSetDouble =
        PopupMenuFilter->addAction(QStringLiteral("Пометить дубликаты"), this, [this] { mSetDoubleClick(); });
    mClearDouble =
        PopupMenuFilter->addAction(QStringLiteral("Снять пометку"), this, [this] { mClearDoubleClick(); });
    PopupMenuFilter->addSeparator();
    mAllDouble = PopupMenuFilter->addAction(QStringLiteral("Все дубликаты"), this, [this] { mAllDoubleClick(); });
    mViewDouble =
        PopupMenuFilter->addAction(QStringLiteral("Дубликаты участка"), this, [this] { mViewDouble2Click(); });
    mFilter->setCheckable(true);
    tbFilter->setMenu(PopupMenuFilter);
    tbFilter->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar->addSeparator();
    tbLoadExcel = AddButton(QStringLiteral("tbLoadExcel"), QStringLiteral("Загрузить данные из Excel"),
                            QStyle::SP_ArrowDown);
    tbLoadXML = AddButton(QStringLiteral("tbLoadXML"), QStringLiteral("Загрузить данные из XML файла"),
                          QStyle::SP_DialogOpenButton);
    tbSearchOKS = AddButton(
        QStringLiteral("tbSearchOKS"),
        QStringLiteral("Добавление информации по объектам капитального строительства, расположенных на участках"),
        QStyle::SP_DirHomeIcon);
    tbSaveExcel = AddButton(QStringLiteral("tbSaveExcel"), QStringLiteral("Выгрузить данные в Excel"),
                            QStyle::SP_ArrowUp);
    tbSaveXML = AddButton(QStringLiteral("tbSaveXML"), QStringLiteral("Выгрузить данные в XML"),
                          QStyle::SP_DialogSaveButton);

    PopupMenu = new QMenu(this);
    mViewMap = PopupMenu->addAction(QStringLiteral("Посмотреть на карте"), this, [this] { tbMapViewClick(); });
    PopupMenu->addSeparator();
    mSetDouble2 = PopupMenu->addAction(QStringLiteral("Пометить дубликаты"), this, [this] { mSetDoubleClick(); });
    mClearDouble2 = PopupMenu->addAction(QStringLiteral("Снять пометку"), this, [this] { mClearDoubleClick(); });
    PopupMenu->addSeparator();
    mAllDouble2 = PopupMenu->addAction(QStringLiteral("Все дубликаты"), this, [this] { mAllDoubleClick(); });
    mViewDouble2 =
        PopupMenu->addAction(QStringLiteral("Дубликаты участка"), this, [this] { mViewDouble2Click(); });
    PopupMenu->addSeparator();
    mClearFilter =
        PopupMenu->addAction(QStringLiteral("Отменить фильтрацию"), this, [this] { mClearFilterClick(); });

    connect(tbAdd, &QToolButton::clicked, this, [this] { tbAddClick(); });
    connect(tbEdit, &QToolButton::clicked, this, [this] { tbEditClick(); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { tbDeleteClick(tbDelete); });
    connect(tbDeleteAll, &QToolButton::clicked, this, [this] { tbDeleteAllClick(); });
    connect(tbCard, &QToolButton::clicked, this, [this] { tbCardClick(); });
    connect(tbMapView, &QToolButton::clicked, this, [this] { tbMapViewClick(); });
    connect(tbGetInetInfo, &QToolButton::clicked, this, [this] { tbGetInetInfoClick(); });
    connect(tbGridView, &QToolButton::clicked, this, [this] { tbGridViewClick(); });
    connect(tbCadastralNoLock, &QToolButton::clicked, this, [this] { tbCadastralNoLockClick(); });
    connect(tbFind, &QToolButton::clicked, this, [this] { tbFindClick(); });
    connect(tbFilter, &QToolButton::clicked, this, [this] { tbFilterClick(); });
    connect(tbLoadXML, &QToolButton::clicked, this, [this] { tbLoadXMLClick(); });
    connect(tbLoadExcel, &QToolButton::clicked, this, [this] { tbLoadExcelClick(); });
    connect(tbSearchOKS, &QToolButton::clicked, this, [this] { tbSearchOKSClick(); });
    connect(tbSaveXML, &QToolButton::clicked, this, [this] { tbSaveXMLClick(); });
    connect(tbSaveExcel, &QToolButton::clicked, this, [this] { tbSaveExcelClick(); });
}

// --- grid ------------------------------------------------------------------------------------

void TfrmParcels::BuildGrid() {
    db::TDataSet* ds = parcels();
    Grid = CreateDataGrid(this, QStringLiteral("DBParcels"), kColumnCount, 3, 1);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(Grid->mapToGlobal(pos)); });
    Grid->SetRowHeight(0, 20);
    Grid->SetRowHeight(1, 40);
    Grid->SetOptions(Grid->OptionsCopy | goEditing | goAlwaysShowEditor);
    BindGridColumns(Grid, ds, kColumns);
    TVantPickList& names = Grid->Column(3).EnsurePickList();
    for (const QString& text : kNameKinds)
        names.Add(text, 0);
    TVantPickList& payer = Grid->Column(28).EnsurePickList();
    payer.Add(QStringLiteral("Да"), 0);
    payer.Add(QStringLiteral("Нет"), 0);

    std::vector<bool> grouped(kColumnCount, false);
    for (const HeaderGroup& g : kGroups) {
        Grid->Header.MergeCells(g.first, 0, g.last - g.first, 0);
        Grid->GetHeaderCell(g.first, 0)->Text = QString::fromUtf8(g.caption);
        for (int col = g.first; col <= g.last; ++col)
            grouped[std::size_t(col)] = true;
    }
    for (int col = 0; col < kColumnCount; ++col)
        if (!grouped[std::size_t(col)]) Grid->Header.MergeCells(col, 1, 0, 1);

    Grid->SetDataSource(ds);
    NumberAndSizeGridColumns(Grid, 2);
    Grid->SetColWidth(kParentNoColumn, -1);

    Grid->OnEditButtonClick = [this](TVantDBGrid* grid) { GridEditButtonClick(grid); };
    Grid->OnFillPickList = [this](TVantDBGrid* grid) { GridFillPickList(grid); };
    Grid->OnDblClick = [this](TVantDBGrid* grid) { GridDblClick(grid); };
}

bool TfrmParcels::IsEditMode() const {
    return tbEdit->isChecked();
}

void TfrmParcels::ShowModeColumns() {
    m_browseModeColumns.Show(Grid, IsEditMode());
}

// --- protocol --------------------------------------------------------------------------------

void TfrmParcels::LoadTable() {
    if (!connected()) return;
    ReloadData(true);
    if (!Grid && parcels()->active()) {
        BuildGrid();
        ShowModeColumns();
        // Built while the opening waits for its login: the grid takes the tab's mode, which the
        // account then settled follows (FollowAccount).
        SwitchGridEditing(Grid, IsEditMode(), false);
    }
}

void TfrmParcels::ApplyProjectData(const QString& kladr, int categoryId) {
    frmKLADR->SetKLADR(kladr);
    frmCategory->SetCategoryID(categoryId);
}

void TfrmParcels::FormShow() {
    FillZorsComboBox(cbZors, frmKLADR->GetKLADR());
    if (NeedsReload) ReloadData(true);
    ShowModeColumns();
}

bool TfrmParcels::CanLeave() {
    return !connected() || PostGridEdit(Grid);
}

void TfrmParcels::IdleUpdate() {
    db::TDataSet* ds = parcels();
    const bool open = ds && ds->active() && Grid;
    const bool rows = open && ds->recordCount() > 0;
    const bool mayWrite = !RestrictedMode();
    const QString code = frmKLADR->GetKLADR();
    // Loading goes to the region or a district, never to a single city or locality.
    const bool wholeDistrict = code.mid(5, 8) == QStringLiteral("00000000");

    tbAdd->setEnabled(open && mayWrite);
    tbEdit->setEnabled(rows && mayWrite);
    tbDelete->setEnabled(rows && mayWrite);
    tbDeleteAll->setEnabled(rows && mayWrite);
    const bool editing = ds && ds->isEditing();
    frmCategory->setEnabled(!editing);
    frmKLADR->setEnabled(!editing);
    for (QWidget* w : {static_cast<QWidget*>(tbCard), static_cast<QWidget*>(tbMapView),
                       static_cast<QWidget*>(tbGetInetInfo), static_cast<QWidget*>(tbFind),
                       static_cast<QWidget*>(tbSaveXML), static_cast<QWidget*>(tbSaveExcel)})
        w->setEnabled(rows);
    tbFilter->setEnabled(open && (rows || !FilterText.isEmpty()));
    tbLoadXML->setEnabled(open && wholeDistrict && mayWrite);
    tbLoadExcel->setEnabled(open && wholeDistrict && mayWrite);
    tbSearchOKS->setEnabled(open && mayWrite);
    for (QAction* a : {mSetDouble, mClearDouble, mSetDouble2, mClearDouble2})
        a->setEnabled(open && mayWrite);
    tbFilter->setChecked(!FilterText.isEmpty());
    mFilter->setChecked(!FilterText.isEmpty());

    // A restricted user browses only, whatever mode the tab is in.
    KeepRestrictedBrowsing(Grid, RestrictedMode(), false);
}

// --- query -----------------------------------------------------------------------------------

void TfrmParcels::ReloadData(bool keepPosition) {
    if (!connected()) return;
    WaitCursor wait;
    db::TDataSet* ds = parcels();
    ParcelsQueryOptions options;
    options.viewMode = !IsEditMode();
    options.lenSCCost = ProjectDecimals("LenSCCost", 4);
    options.lenCost = ProjectDecimals("LenCost", 4);
    options.lenRate = ProjectDecimals("LenRate", 2);
    options.lenSbor = ProjectDecimals("LenSbor", 0);
    options.noEdZem = NoEdZem;
    options.noObosUch = NoObosUch;
    options.categoryId = frmCategory->GetCategoryID();
    if (cbZors->currentIndex() >= 0) options.zorId = cbZors->currentData().toInt();
    options.kladr = frmKLADR->GetKLADR();
    options.filterText = FilterText;
    options.filterParams = FilterParams;

    QVariant id;
    int col = -1;
    if (ds->active() && keepPosition && Grid) {
        id = ds->currentKey();
        col = Grid->Col();
    }
    try {
        const SqlText query = BuildParcelsQuery(options);
        ds->close();
        ds->setCommandText(query.sql, query.params);
        ds->open();
    } catch (const db::SqlError& e) {
        ShowError(e);
        // A condition the database cannot evaluate is dropped, so the table can be seen again.
        if (!FilterText.isEmpty()) {
            FilterText.clear();
            FilterParams.clear();
            return ReloadData(keepPosition);
        }
        return;
    }
    if (!id.isNull()) ds->locateKey(id.toLongLong());
    if (col >= 0) Grid->SetCol(col);
    NeedsReload = false;
}

void TfrmParcels::CategoryChanged() {
    ReloadData(false);
}

void TfrmParcels::AddressChanged(const QString& code) {
    FillZorsComboBox(cbZors, code);
    ReloadData(false);
}

void TfrmParcels::cbZorsSelect() {
    ReloadData(true);
}

bool TfrmParcels::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbZors && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        cbZors->setCurrentIndex(-1);
        cbZorsSelect();
        return true;
    }
    return TTabForm::eventFilter(watched, event);
}

void TfrmParcels::WmTabEdit() {
    tbEdit->setChecked(true);
}

// --- add, edit, delete -----------------------------------------------------------------------

void TfrmParcels::tbAddClick() {
    if (!connected() || RestrictedMode() || !PostGridEdit(Grid)) return;
    if (!RunShowingError([&] {
            // A placeholder left behind by an earlier add (the program closed in between) goes first.
            const QVariant stale = dm->ADOKadastrConnection.scalar(
                QStringLiteral("SELECT ID FROM Parcels WHERE CadastralNo = ? LIMIT 1"),
                {QStringLiteral("1")});
            if (!stale.isNull()) {
                dm->ADOKadastrConnection.execute(QStringLiteral("DELETE FROM Parcels WHERE ID = ?"), {stale});
                ReopenDataSet(parcels());
            }
        }))
        return;
    if (!IsEditMode()) {
        tbEdit->setChecked(true);
        tbEditClick();
    }
    PostAppEvent(this, WM_TAB_APPEND);
}

void TfrmParcels::WmTabAppend() {
    db::TDataSet* ds = parcels();
    if (!connected() || !ds->active()) return;
    try {
        ds->append();
        ds->fieldByName(QStringLiteral("CadastralNo"))->setValue(QStringLiteral("1"));
        ds->fieldByName(QStringLiteral("CadastralNo2"))->setValue(QStringLiteral("1"));
        const int category = frmCategory->GetCategoryID();
        ds->fieldByName(QStringLiteral("CategoryID"))->setValue(category > 0 ? QVariant(category) : QVariant());
        ds->fieldByName(QStringLiteral("ZorID"))->clear();
        ds->fieldByName(QStringLiteral("Payer"))->setValue(true);
        ds->fieldByName(QStringLiteral("Area"))->setValue(0.0);
        ds->post();
    } catch (const db::SqlError& e) {
        dm->PostAborted.clear(ds);
        ds->cancel();
        if (!FilterText.isEmpty()) SetFilter(QString(), {}, true);
        ShowError(e);
        return;
    }
    // The row is the user's to fill now: posting it validates and writes it, cancelling it
    // removes the placeholder.
    ds->edit();
    for (const char* name : {"CadastralNo", "CadastralNo2", "Area"})
        ds->fieldByName(QString::fromLatin1(name))->clear();
    tbEdit->setChecked(true);
    SetGridEditMode(Grid, true);
    if (Grid) Grid->SetCol(Grid->GetFixedCols());
}

void TfrmParcels::tbEditClick() {
    if (!connected()) return;
    if (IsEditMode()) {
        ShowModeColumns();
        ReloadData(true);
    } else {
        if (!PostGridEdit(Grid)) {
            PostAppEvent(this, WM_TAB_EDIT);
            return;
        }
        ReloadData(true);
        ShowModeColumns();
    }
    SetGridEditMode(Grid, IsEditMode());
}

void TfrmParcels::tbDeleteClick(QObject* sender) {
    db::TDataSet* ds = parcels();
    if (!connected() || RestrictedMode() || !ds->active() || ds->currentKey().isNull()) return;
    // A fresh placeholder row goes without a question.
    if (sender && !dm->PostAborted.isSet(ds) &&
        AppMessageBox(QStringLiteral("Вы действительно хотите удалить выделенную запись?"), AppMsg::Question) ==
            AppMsg::No)
        return;
    const QVariant id = ds->currentKey();
    DeleteAndReopen(ds, Grid, [&] {
        dm->ADOKadastrConnection.execute(QStringLiteral("DELETE FROM Parcels WHERE ID = ?"), {id});
        return true;
    });
}

void TfrmParcels::tbDeleteAllClick() {
    db::TDataSet* ds = parcels();
    if (!connected() || RestrictedMode() || !ds->active()) return;
    if (AppMessageBox(QStringLiteral("Вы действительно хотите удалить все земельные участки?"),
                      AppMsg::Question) == AppMsg::No)
        return;
    WaitCursor wait;
    ds->disableControls();
    // Exactly the plots the tab shows (its category, address, land user and filter), in one
    // statement of one transaction.
    try {
        db::Transaction transaction(dm->ADOKadastrConnection, db::Transaction::Bulk);
        dm->ADOKadastrConnection.execute(QStringLiteral("DELETE FROM Parcels WHERE ID IN (SELECT q.ID FROM (") +
                                             ds->commandText() + QStringLiteral(") AS q)"),
                                         ds->params());
        transaction.commit();
    } catch (const db::SqlError& e) {
        ds->enableControls();
        ShowError(e);
        return;
    }
    ReloadData(true);
    ds->enableControls();
    if (Grid && Grid->isVisible()) Grid->setFocus();
    MarkTablesChanged();
}

// --- pickers ---------------------------------------------------------------------------------

void TfrmParcels::GridEditButtonClick(TVantDBGrid* grid) {
    db::TDataSet* ds = parcels();
    const TVantField& field = grid->GetSelectedField();
    if (field.FieldName == QLatin1String("AddrPosel")) {
        PickSettlement();
        return;
    }
    if (field.FieldName != QLatin1String("SegmentNo") || !ChooseUseKind()) return;
    const db::TDataSet* kinds = dm->adsMaxRates;
    if (ds->state() == db::TDataSet::State::Browse) ds->edit();
    ds->fieldByName(QStringLiteral("CategoryID"))->setValue(kinds->fieldByName(QStringLiteral("CategoryID"))->value());
    ds->fieldByName(QStringLiteral("VRIsID"))->setValue(kinds->fieldByName(QStringLiteral("ID"))->value());
    ds->fieldByName(QStringLiteral("SegmentNo"))->setValue(kinds->fieldByName(QStringLiteral("No"))->value());
}

std::optional<TFindPick> TfrmParcels::ChooseSettlement() {
    if (!frmPosels2 || frmPosels2->exec() != QDialog::Accepted) return std::nullopt;
    const db::TDataSet* settlements = dm->adsPosels;
    if (!settlements->active() || settlements->recNo() < 0) return std::nullopt;
    const QString code = settlements->fieldByName(QStringLiteral("KLADR"))->asString();
    return TFindPick{dm->SettlementAddress(code), settlements->fieldByName(QStringLiteral("ID"))->value()};
}

std::optional<TFindPick> TfrmParcels::ChooseUseKind() {
    if (!frmVRI || frmVRI->exec() != QDialog::Accepted) return std::nullopt;
    const db::TDataSet* kinds = dm->adsMaxRates;
    if (!kinds->active() || kinds->recNo() < 0) return std::nullopt;
    const int category = kinds->fieldByName(QStringLiteral("CategoryID"))->asInteger();
    const int segment = kinds->fieldByName(QStringLiteral("No"))->asInteger();
    // Categories 1 and 2 are both agricultural land, the first category of the list.
    return TFindPick{QStringLiteral("%1 категория %2 ВИ").arg(category > 1 ? category - 1 : category).arg(segment),
                     kinds->fieldByName(QStringLiteral("ID"))->value()};
}

void TfrmParcels::PickSettlement() {
    if (RestrictedMode()) return;
    const std::optional<TFindPick> picked = ChooseSettlement();
    if (!picked) return;
    db::TDataSet* ds = parcels();
    if (!ds->active() || (ds->state() == db::TDataSet::State::Browse && ds->recNo() < 0)) return;
    if (ds->state() == db::TDataSet::State::Browse) ds->edit();
    ds->fieldByName(QStringLiteral("KLADR"))->setValue(dm->adsPosels->fieldByName(QStringLiteral("KLADR"))->value());
    ds->fieldByName(QStringLiteral("PoselsID"))->setValue(picked->value);
}

void TfrmParcels::GridFillPickList(TVantDBGrid* grid) {
    TVantDataColumn* column = grid->GetSelectedColumn();
    if (!column || column->Field.FieldName != QLatin1String("ZorName")) return;
    // The land users of the plot's settlement, keyed by their ID; picking one writes ZorID.
    TVantPickList& list = column->EnsurePickList();
    list.Clear();
    RunShowingError([&] {
        db::Statement st(dm->ADOKadastrConnection,
                         QStringLiteral("SELECT ID, Name FROM Zors WHERE KLADR = ? ORDER BY Name COLLATE ") +
                             QString::fromLatin1(db::kRuNoCase));
        st.bind(1, parcels()->fieldByName(QStringLiteral("KLADR"))->asString());
        while (st.step())
            list.Add(st.columnText(1), st.columnInt(0));
    });
}

void TfrmParcels::GridDblClick(TVantDBGrid*) {
    tbCardClick();
}

void TfrmParcels::tbCardClick() {
    if (connected() && frmParcelCard) frmParcelCard->exec();
}

// --- map -------------------------------------------------------------------------------------

QString TfrmParcels::MapViewAddress(const QString& cadastralNo) {
    return CadastralMapAddress(cadastralNo, CadastralMapKind::Plot);
}

void TfrmParcels::ShowOnMap(const QString& cadastralNo) {
    ShowOnCadastralMap(cadastralNo, CadastralMapKind::Plot, QStringLiteral("участок"));
}

void TfrmParcels::tbMapViewClick() {
    db::TDataSet* ds = parcels();
    if (!ds || !ds->active() || ds->recordCount() == 0) return;
    ShowOnMap(ds->fieldByName(QStringLiteral("CadastralNo2"))->asString());
}

void TfrmParcels::tbGetInetInfoClick() {
    if (!connected() || !frmGetInetData) return;
    frmGetInetData->show();
    frmGetInetData->raise();
    frmGetInetData->activateWindow();
}

// --- grid view -------------------------------------------------------------------------------

void TfrmParcels::tbCadastralNoLockClick() {
    if (!Grid) return;
    const int row = Grid->GetRow();
    int col = Grid->Col();
    if (tbCadastralNoLock->isChecked() && col < 2) col = 2;
    Grid->SetFixedCols(tbCadastralNoLock->isChecked() ? 2 : 1);
    Grid->SetCol(col);
    Grid->SetRow(row);
    Grid->Refresh();
    if (Grid->isVisible()) Grid->setFocus();
}

void TfrmParcels::tbGridViewClick() {
    if (!Grid || !frmTableView) return;
    frmTableView->clbColumns->clear();
    for (int col = 1; col < kColumnCount; ++col) {
        const TVantField& field = Grid->Column(col).Field;
        if (!field.DataField || !field.DataField->visible()) continue;
        if (m_browseModeColumns.HiddenByMode(field)) continue;
        frmTableView->AddColumn(OneLineTitle(field.Title), col, Grid->GetColWidth(col) != -1);
    }
    if (frmTableView->exec() != QDialog::Accepted) return;
    frmTableView->ApplyToGrid(*Grid);
    NumberGridColumns(Grid, 2);
}

// --- find and filter -------------------------------------------------------------------------

void TfrmParcels::tbFindClick() {
    if (!Grid || !frmFind || !PostGridEdit(Grid)) return;
    // The settlement and the use kind are chosen in their pickers.
    if (frmFind->Grid() != Grid)
        frmFind->SetGrid(Grid, ParcelsReplaceTarget([] { return ChooseSettlement(); }, [] { return ChooseUseKind(); }));
    frmFind->show(); // it stays open beside the tab
    frmFind->raise();
}

void TfrmParcels::SetFilter(const QString& text, const QVariantList& params, bool keepPosition) {
    FilterText = text;
    FilterParams = params;
    ReloadData(keepPosition);
}

void TfrmParcels::tbFilterClick() {
    if (!PostGridEdit(Grid)) return;
    if (!FilterText.isEmpty())
        mFilterOffClick();
    else
        mFilterClick();
}

void TfrmParcels::mFilterClick() {
    if (!Grid || !frmFilter || !parcels()->active()) return;
    // Conditions on the costs test the stored values, those on joined columns the joined tables.
    frmFilter->SetGrid(Grid, ParcelsFilterColumns());
    if (frmFilter->exec() != QDialog::Accepted) return;
    SetFilter(frmFilter->FilterText, frmFilter->FilterParams, true);
}

void TfrmParcels::mFilterOffClick() {
    SetFilter(QString(), {}, true);
}

void TfrmParcels::mClearFilterClick() {
    SetFilter(QString(), {}, false);
}

void TfrmParcels::mAllDoubleClick() {
    SetFilter(QStringLiteral("Parcels.CadastralNo LIKE ?"), {QStringLiteral("%-")}, false);
}

void TfrmParcels::mViewDouble2Click() {
    db::TDataSet* ds = parcels();
    if (!ds || !ds->active() || ds->recordCount() == 0) return;
    SetFilter(QStringLiteral("Parcels.CadastralNo = ?"), {ds->fieldByName(QStringLiteral("CadastralNo"))->asString()},
              false);
}

void TfrmParcels::mSetDoubleClick() {
    MarkDuplicates(true);
}

void TfrmParcels::mClearDoubleClick() {
    MarkDuplicates(false);
}

void TfrmParcels::MarkDuplicates(bool mark) {
    if (!connected() || RestrictedMode() || !PostGridEdit(Grid)) return;
    db::Connection& connection = dm->ADOKadastrConnection;
    // The groups of plots sharing a number, read before anything is renamed: a renamed group
    // must not be met again as a group of its new number.
    QStringList groups;
    {
        WaitCursor wait;
        if (!RunShowingError([&] {
                db::Statement st(
                    connection,
                    QStringLiteral("SELECT CadastralNo FROM Parcels WHERE CadastralNo IS NOT NULL"
                                   " GROUP BY CadastralNo HAVING COUNT(*) > 1 ORDER BY CadastralNo"));
                while (st.step())
                    groups << st.columnText(0);
            }))
            return;
    }
    // Nothing closes the project or the window under the marks: only the progress window's stop ends
    // them early.
    const RunningWrite writing(*dm);
    if (frmProgress) {
        frmProgress->setWindowTitle(mark ? QStringLiteral("Пометка дубликатов: ")
                                         : QStringLiteral("Снятие пометки дубликатов: "));
        frmProgress->pb->setRange(0, int(groups.size()));
        frmProgress->pb->setValue(0);
        frmProgress->Label->clear();
        frmProgress->show();
    }
    // The groups whose new numbers are committed: they stay so whatever happens after.
    int committed = 0;
    try {
        // Bulk: the groups may be a good part of the plots.
        db::Transaction transaction(connection, db::Transaction::Bulk);
        db::Statement rename(connection, QStringLiteral("UPDATE Parcels SET CadastralNo = ? WHERE CadastralNo = ?"));
        bool stopped = false;
        for (int i = 0; i < groups.size() && !stopped; ++i) {
            const QString& number = groups.at(i);
            QString renamed = number.contains(u'-') ? number.chopped(1) : number;
            if (mark) renamed += u'-';
            if (renamed != number) {
                rename.reset();
                rename.bind(1, renamed);
                rename.bind(2, number);
                rename.step();
            }
            if ((i + 1) % 10 == 0 && frmProgress) {
                frmProgress->pb->setValue(i + 1);
                frmProgress->Label->setText(QStringLiteral("Обработано: ") + QString::number(i + 1));
                transaction.commitAndContinue(); // what was renamed before a cancel stays
                committed = i + 1;
                PumpMessages();
                stopped = frmProgress->Cancelled;
            }
        }
        transaction.commit();
    } catch (const db::SqlError& e) {
        if (frmProgress) frmProgress->hide();
        ShowError(e, committed > 0 ? DuplicateGroupsDoneText(mark, committed) : QString());
        ReloadData(true);
        return;
    }
    if (frmProgress) frmProgress->hide();
    ReloadData(true);
}

// --- other dialogs ---------------------------------------------------------------------------

void TfrmParcels::tbSaveXMLClick() {
    if (connected() && frmSaveXML && PostGridEdit(Grid)) frmSaveXML->ExportCostResults();
}

// The grid as a workbook, named after the sheet and the category and territory shown.
void TfrmParcels::tbSaveExcelClick() {
    if (!connected() || !PostGridEdit(Grid)) return;
    const QTabWidget* sheets = WndMain ? WndMain->PageControl : nullptr;
    const QString caption = sheets ? sheets->tabText(sheets->indexOf(WndMain->tsParcels)) : QString();
    ExportGridToExcel(CleanFileName(caption + QStringLiteral(" (") + frmCategory->cbList->currentText() +
                                    QStringLiteral(", ") + frmKLADR->GetAddress() + u')'),
                      Grid, QString(), SetupParcelsSheet);
    if (db::TDataSet* ds = parcels()) ds->first();
}

void TfrmParcels::tbLoadExcelClick() {
    if (!connected() || RestrictedMode() || !PostGridEdit(Grid)) return;
    if (ShowExcelImport(1, parcels(), frmKLADR->GetAddress(), 0, KLADRToLikeMask(frmKLADR->GetKLADR()))) {
        MarkTablesChanged();
        ReloadData(false);
    }
}

void TfrmParcels::tbSearchOKSClick() {
    if (connected() && !RestrictedMode() && PostGridEdit(Grid) && frmLoadOKS) frmLoadOKS->ShowModal();
}

void TfrmParcels::tbLoadXMLClick() {
    if (!connected() || RestrictedMode() || !PostGridEdit(Grid) || !frmLoadXML) return;
    frmLoadXML->ShowModal();
    if (frmLoadXML->Loaded) {
        MarkTablesChanged();
        ReloadData(false);
    }
}
