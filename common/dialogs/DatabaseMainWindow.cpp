#include "common/dialogs/DatabaseMainWindow.h"

#include "common/core/Plural.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/db/DatabaseFile.h"
#include "common/db/InstanceLock.h"
#include "common/db/Schema.h"
#include "common/db/SqlError.h"
#include "common/db/WriteGate.h"
#include "common/dialogs/Accounts.h"
#include "common/dialogs/DatabaseModule.h"
#include "common/dialogs/ThreadCompact.h"
#include "common/dialogs/formABOUT.h"
#include "common/dialogs/formFilter.h"
#include "common/dialogs/formFind.h"
#include "common/dialogs/formGraph.h"
#include "common/dialogs/formLogin.h"
#include "common/dialogs/formNewDB.h"
#include "common/dialogs/formPass.h"
#include "common/dialogs/formSplash.h"
#include "common/dialogs/formTableView.h"
#include "common/grid/GridEditing.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formKLADRs.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/AppEvents.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/FileChooser.h"
#include "common/ui/IdleTimer.h"
#include "common/ui/ToolButtonIcon.h"
#include "common/ui/WrappingTabBar.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include <memory>

namespace {
constexpr int kPropertyWidth = 355;
constexpr int kTimerIntervalMs = 500;
constexpr unsigned kSizeEveryPasses = 100;
// The compaction command reads the size again ten passes after it.
constexpr unsigned kPassesBeforeSizeAfterCompaction = 90;
// What every failed compaction leaves: the database as it was before.
const QString kNotCompacted = QStringLiteral("База данных не сжата, ее файл остался прежним.");
constexpr int kLoginAttempts = 3;
const QString kSizeText = QStringLiteral("Размер базы данных: ");

QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Whether the file opens as a project database, one whose pages the engine finds sound.
bool IsProjectDatabase(const QString& path) {
    try {
        db::Connection copy(path, db::OpenMode::ReadOnly);
        return db::tableExists(copy, QStringLiteral("ProjectData")) &&
               copy.scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok");
    } catch (const db::SqlError&) {
        return false;
    }
}
} // namespace

TDatabaseMainWindow::TDatabaseMainWindow(TDatabaseModule* module, QWidget* parent)
    : QMainWindow(parent), m_module(module) {
    TemplateFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Base.mdb"));
    BaseCaption = QGuiApplication::applicationDisplayName();
    setWindowTitle(BaseCaption);
    CreateToolBar();
    // The tabs wrap into rows above the pages, so that every tab is in sight.
    auto* pages = new QWidget(this);
    PageControl = new QTabWidget(pages);
    PageControl->setElideMode(Qt::ElideNone);
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(0);
    auto* tabRows = new WrappingTabBar(PageControl, pages);
    // A tab that cannot be left is asked before the next page shows, so that nothing of the next
    // page appears behind the reason it gives.
    tabRows->SetLeaveGuard([this] {
        QWidget* leaving = PageControl->currentWidget();
        m_leaveAsked = !leaving || PageControlChanging(leaving);
        return m_leaveAsked;
    });
    pagesLayout->addWidget(tabRows);
    pagesLayout->addWidget(PageControl);
    setCentralWidget(pages);
    CreateStatusBar();
    connect(PageControl, &QTabWidget::currentChanged, this, &TDatabaseMainWindow::OnCurrentChanged);

    Timer = new QTimer(this);
    Timer->setInterval(kTimerIntervalMs);
    connect(Timer, &QTimer::timeout, this, &TDatabaseMainWindow::TimerTimer);
    StartIdleTimer(this, [this] { IdleUpdate(); });

    if (m_module) {
        connect(m_module, &TDatabaseModule::OpeningStarted, this, [this](bool resetLogin) {
            // At once, not at the next idle pass: an opening lets events through while its tabs
            // load. The login step that follows settles who may do what.
            SetWindowEnabled(false);
            CloseSideWindows();
            if (resetLogin) {
                TimerTicks = 0;
                LoginFailures = 0;
                m_loginRetry = false;
            }
        });
        // Nothing is connected after a failed opening: there is nothing to log into, and nothing a
        // command could write.
        connect(m_module, &TDatabaseModule::OpeningFailed, this, [this] { SetWindowEnabled(true); });
        connect(m_module, &TDatabaseModule::DatabaseOpened, this,
                [this](const QString&) { UpdateCaption(); });
        ConnectRowRules();
        ConnectRunningWrites();
    }
    RecentFiles = ReadRecentList();
    BuildOpenMenu();
    // Disabled until the first login step has run.
    SetWindowEnabled(false);
}

TDatabaseMainWindow::~TDatabaseMainWindow() = default;

bool TDatabaseMainWindow::IsConnected() const {
    return m_module && m_module->IsConnected();
}

QToolButton* TDatabaseMainWindow::AddToolButton(const QString& name, const QString& hint, int icon) {
    auto* button = new QToolButton(ToolBar);
    button->setObjectName(name);
    button->setIcon(ToolButtonIcon(style(), icon));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setIconSize(QSize(24, 24));
    ToolBar->addWidget(button);
    return button;
}

void TDatabaseMainWindow::CreateToolBar() {
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(24, 24));
    tbNewBase = AddToolButton(QStringLiteral("tbNewBase"), QStringLiteral("Создать новую базу данных"),
                              QStyle::SP_FileIcon);
    tbOpen = AddToolButton(QStringLiteral("tbOpen"), QStringLiteral("Открыть базу данных"),
                           QStyle::SP_DialogOpenButton);
    pmOpen = new QMenu(tbOpen);
    tbOpen->setMenu(pmOpen);
    tbOpen->setPopupMode(QToolButton::MenuButtonPopup);
    tbSave = AddToolButton(QStringLiteral("tbSave"), QStringLiteral("Сохранить базу данных с другим именем"),
                           QStyle::SP_DialogSaveButton);
    ToolBar->addSeparator();
    tbSaveKLADR = AddToolButton(QStringLiteral("tbSaveKLADR"), QStringLiteral("Сохранить КЛАДР"),
                                QStyle::SP_FileDialogDetailedView);
    tbCompress = AddToolButton(QStringLiteral("tbCompress"), QStringLiteral("Сжать базу данных"),
                               QStyle::SP_BrowserReload);
    ToolBar->addSeparator();
    tbAbout = AddToolButton(QStringLiteral("tbAbout"), QStringLiteral("О Программе"),
                            QStyle::SP_MessageBoxInformation);
    ToolBar->addSeparator();
    tbExit = AddToolButton(QStringLiteral("tbExit"), QStringLiteral("Выход из программы"),
                           QStyle::SP_DialogCloseButton);

    // The handlers are the derived window's; the calls dispatch to them once it is built.
    connect(tbNewBase, &QToolButton::clicked, this, [this] { tbNewBaseClick(); });
    connect(tbOpen, &QToolButton::clicked, this, [this] { tbOpenClick(); });
    connect(tbSave, &QToolButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbSaveKLADR, &QToolButton::clicked, this, [this] { tbSaveKLADRClick(); });
    connect(tbCompress, &QToolButton::clicked, this, [this] { tbCompressClick(); });
    connect(tbAbout, &QToolButton::clicked, this, [this] { tbAboutClick(); });
    connect(tbExit, &QToolButton::clicked, this, [this] { tbExitClick(); });
}

void TDatabaseMainWindow::CreateStatusBar() {
    StatusSize = new QLabel(this);
    StatusSize->setMinimumWidth(200);
    StatusCount = new QLabel(this);
    StatusCount->setMinimumWidth(50);
    statusBar()->addPermanentWidget(StatusSize);
    statusBar()->addPermanentWidget(StatusCount);
}

std::vector<QWidget*> TDatabaseMainWindow::CreateSheets(std::span<const TSheetCaption> sheets) {
    std::vector<QWidget*> made;
    const QSignalBlocker blocker(PageControl);
    for (const TSheetCaption& caption : sheets) {
        auto* sheet = new QWidget(PageControl);
        sheet->setObjectName(QString::fromLatin1(caption.name));
        PageControl->addTab(sheet, QString::fromUtf8(caption.caption));
        made.push_back(sheet);
    }
    PageControl->setCurrentIndex(0);
    m_currentIndex = 0;
    return made;
}

std::pair<QWidget*, QWidget*> TDatabaseMainWindow::SplitSettingsSheet(QWidget* sheet) {
    spProperty = new QSplitter(Qt::Horizontal, sheet);
    sbProperty = new QScrollArea(spProperty);
    sbProperty->setWidgetResizable(true);
    sbProperty->setMinimumWidth(kPropertyWidth);
    auto* propertyHolder = new QWidget;
    sbProperty->setWidget(propertyHolder);
    auto* restHolder = new QWidget(spProperty);
    spProperty->addWidget(sbProperty);
    spProperty->addWidget(restHolder);
    spProperty->setSizes({kPropertyWidth, 800});
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spProperty);
    return {propertyHolder, restHolder};
}

bool TDatabaseMainWindow::PlaceHas(std::size_t place, TFormRole role) const {
    return (m_places[place].roles.roles & role) != 0;
}

void TDatabaseMainWindow::AddFormPlace(QWidget* holder, QWidget* sheet, const TPlaceRoles& roles) {
    m_places.push_back({sheet, roles});
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* placeholder = new TTabForm(holder);
    layout->addWidget(placeholder);
    m_holders.push_back(holder);
    m_forms.push_back(placeholder);
}

void TDatabaseMainWindow::DockFormAt(int place, TTabForm* form) {
    const auto i = std::size_t(place);
    TTabForm* old = m_forms[i];
    if (old == form || form == nullptr) return;
    QLayout* layout = m_holders[i]->layout();
    layout->addWidget(form);
    m_forms[i] = form;
    if (old) {
        layout->removeWidget(old);
        delete old;
    }
}

// --- loading ---------------------------------------------------------------------------------

void TDatabaseMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    {
        const QSignalBlocker blocker(PageControl);
        PageControl->setCurrentIndex(0);
    }
    m_currentIndex = 0;
    LoadTabs();
    for (std::size_t i = 0; i < m_places.size(); ++i)
        if (PlaceHas(i, SettingsPage)) FormAt(int(i))->FormShow();
    AccountAfterReopening.reset();
}

void TDatabaseMainWindow::LoadTabs() {
    const bool connected = IsConnected();
    QString projectKLADR;
    try {
        if (db::TDataSet* project = connected ? m_module->ProjectDataSet() : nullptr) {
            project->close();
            project->open();
            project->first();
            SetDisplayFormats();
            MarkTablesChanged();
            projectKLADR = project->fieldByName(QStringLiteral("KLADR"))->asString();
        } else if (connected) {
            MarkTablesChanged();
        }
        if (frmTreeKLADR) {
            frmTreeKLADR->SplashLine = [this](int line, const QString& text) {
                ShowSplashLine(line, text, ProgramDescription);
            };
            frmTreeKLADR->BuildTree(connected, projectKLADR, dmk);
        }
        ApplyProjectData(connected, projectKLADR);
        for (const TLoadStep& step : m_loadSteps) {
            if (step.splashLine > 0 && connected && frmSplash) {
                frmSplash->SetLine(step.splashLine, QString::fromUtf8(step.splashText));
                PumpMessages();
            }
            FormAt(step.place)->LoadTable();
        }
    } catch (const std::exception& error) {
        ShowError(error);
    }
    // The splash closes and the login follows whatever happened above.
    Timer->start();
    UpdateCaption();
}

void TDatabaseMainWindow::SetLoadOrder(int mainTable, const char* mainTableText, int municipalities,
                                       int settlements, std::initializer_list<int> others) {
    m_loadSteps = {{mainTable, 2, mainTableText},
                   {municipalities, 3, "Загрузка муниципальных образований..."},
                   {settlements, 4, "Загрузка населенных пунктов..."}};
    for (int place : others)
        m_loadSteps.push_back({place, 0, nullptr});
}

void TDatabaseMainWindow::ApplyProjectData(bool connected, const QString& projectKLADR) {
    if (connected) GiveProjectData(projectKLADR, -1);
}

void TDatabaseMainWindow::GiveProjectData(const QString& projectKLADR, int categoryId) {
    for (std::size_t i = 0; i < m_places.size(); ++i)
        if (PlaceHas(i, GetsProjectData)) FormAt(int(i))->ApplyProjectData(projectKLADR, categoryId);
}

void TDatabaseMainWindow::UpdateCaption() {
    if (IsConnected())
        setWindowTitle(BaseCaption + QStringLiteral(" [") + DBFileName + QStringLiteral("]"));
    else
        setWindowTitle(BaseCaption);
}

void TDatabaseMainWindow::SetDisplayFormats() {
    // The data module keeps the table of which fields take which of the project's formats.
    if (m_module) m_module->SetDisplayFormats();
}

void ConnectRowRejections(TDatabaseModule* module, QObject* context,
                          std::function<TVantDBGrid*(const db::TDataSet*)> gridOf) {
    QObject::connect(module, &TDatabaseModule::RowRejected, context,
                     [gridOf = std::move(gridOf)](db::TDataSet* dataSet, const QString& message,
                                                  const QString& fieldName) {
                         ShowRowRejection(gridOf ? gridOf(dataSet) : nullptr, message, fieldName);
                     });
}

void TDatabaseMainWindow::ConnectRowRules() {
    ConnectRowRejections(m_module, this, [this](const db::TDataSet* dataSet) { return GridEditing(dataSet); });
    // The rule ends the post that is running: the tab reads the row again once it has returned.
    connect(m_module, &TDatabaseModule::RowWrittenBack, this, [this](db::TDataSet* dataSet) {
        if (const int place = PlaceEditing(dataSet); place >= 0) PostAppEvent(FormAt(place), WM_TAB_RELOAD);
    });
    connect(m_module, &TDatabaseModule::PlaceholderCancelled, this, [this](db::TDataSet* dataSet) {
        const int place = PlaceEditing(dataSet);
        if (place < 0) return;
        if (PlaceHas(std::size_t(place), PlaceholderOnlyInFront) && !PlaceInFront(place)) return;
        FormAt(place)->tbDeleteClick(nullptr);
    });
    connect(m_module, &TDatabaseModule::TablesChanged, this, [this](db::TDataSet* changedDataSet) {
        MarkTablesChanged(changedDataSet ? GridEditing(changedDataSet) : nullptr);
    });
}

void TDatabaseMainWindow::ConnectRunningWrites() {
    connect(m_module, &TDatabaseModule::RunningWriteChanged, this, [this] { ApplyWindowEnabled(); });
}

bool TDatabaseMainWindow::ProjectMayClose() const {
    return !(m_module && m_module->WriteRunning());
}

int TDatabaseMainWindow::PlaceEditing(const db::TDataSet* dataSet) const {
    if (!dataSet) return -1;
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        const char* name = m_places[i].roles.editedDataSet;
        if (name && m_module->DataSetByName(QString::fromLatin1(name)) == dataSet) return int(i);
    }
    return -1;
}

TVantDBGrid* TDatabaseMainWindow::GridEditing(const db::TDataSet* dataSet) const {
    const int place = PlaceEditing(dataSet);
    return place >= 0 ? FormAt(place)->DataGrid() : nullptr;
}

bool TDatabaseMainWindow::PlaceInFront(int place) const {
    if (PageControl->currentWidget() == m_places[std::size_t(place)].sheet) return true;
    const TTabForm* form = FormAt(place);
    return form->window() != this && form->isVisible();
}

void TDatabaseMainWindow::MarkTablesChanged(const TVantDBGrid* changedGrid) {
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        if (!PlaceHas(i, MarkedByChanges)) continue;
        TTabForm* tab = FormAt(int(i));
        if (!changedGrid || tab->DataGrid() != changedGrid) tab->NeedsReload = true;
    }
}

// --- tab protocol ----------------------------------------------------------------------------

void TDatabaseMainWindow::OnCurrentChanged(int index) {
    QWidget* leaving = PageControl->widget(m_currentIndex);
    // A change made by the program itself asks only now, and goes back when refused.
    if (leaving && !std::exchange(m_leaveAsked, false) && !PageControlChanging(leaving)) {
        const QSignalBlocker blocker(PageControl);
        PageControl->setCurrentIndex(m_currentIndex);
        return;
    }
    m_currentIndex = index;
    PageControlChange(PageControl->widget(index));
}

bool TDatabaseMainWindow::PageControlChanging(QWidget* leaving) {
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        const FormPlace& place = m_places[i];
        if (place.sheet != leaving) continue;
        if (PlaceHas(i, GuardsLeaving) && !FormAt(int(i))->CanLeave()) return false;
        if (PlaceHas(i, HiddenOnLeave)) FormAt(int(i))->FormHide();
    }
    return true;
}

void TDatabaseMainWindow::PageControlChange(QWidget* entering) {
    // Only the sheets of a counted table show a record count; the others show none rather than
    // the count of the table left behind.
    StatusDataSet = nullptr;
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        const FormPlace& place = m_places[i];
        if (place.sheet != entering) continue;
        if (PlaceHas(i, ShownOnEnter)) FormAt(int(i))->FormShow();
        if (place.roles.countedDataSet && m_module)
            StatusDataSet = m_module->DataSetByName(QString::fromLatin1(place.roles.countedDataSet));
    }
}

void TDatabaseMainWindow::closeEvent(QCloseEvent* event) {
    // Whoever asks (the window system, «Выход», the program itself), the window stays while a
    // write runs on the project: the write ends whole, or at the stop of its progress window.
    if (!ProjectMayClose()) {
        event->ignore();
        return;
    }
    // A pending edit that cannot be posted keeps the program open, unless the disk is full: then
    // no correction could help, and the program ends without it.
    const EndingProgram ending;
    QWidget* active = PageControl->currentWidget();
    if (active && !PageControlChanging(active)) {
        event->ignore();
        return;
    }
    Timer->stop();
    event->accept();
}

// --- idle routine, timer and login ------------------------------------------------------------

void TDatabaseMainWindow::UpdateDatabaseSize() {
    // Megabytes of 1 024 000 bytes, as the size has always been shown.
    const qint64 bytes = DBFileName.isEmpty() ? 0 : QFileInfo(TDatabaseModule::DatabasePath()).size();
    StatusSize->setText(kSizeText + QString::number(bytes / 1024000) + QStringLiteral(" МБ"));
}

void TDatabaseMainWindow::SetWindowEnabled(bool enabled) {
    WindowEnabled = enabled;
    ApplyWindowEnabled();
}

void TDatabaseMainWindow::ApplyWindowEnabled() {
    // The window's contents and commands follow WindowEnabled; the frame stays enabled so that
    // the dialogs it owns can be answered while an opening runs. The commands, which close or
    // reopen the project, also wait for a write under way (its progress window, modal, keeps the
    // contents from input meanwhile).
    centralWidget()->setEnabled(WindowEnabled);
    ToolBar->setEnabled(WindowEnabled && ProjectMayClose());
}

void TDatabaseMainWindow::CloseSideWindows() {
    if (frmFind) frmFind->LeaveProject();
}

void TDatabaseMainWindow::AwaitLogin() {
    SetWindowEnabled(false);
    m_module->SettleAccount(ProjectAccount::None);
}

void TDatabaseMainWindow::SettleAccount(ProjectAccount account) {
    if (m_module) m_module->SettleAccount(account);
    SetWindowEnabled(true);
    TidyUpTabs();
    IdleUpdate();
    FollowAccount();
}

void TDatabaseMainWindow::TidyUpTabs() {
    if (!m_module || !m_module->MayWrite()) return;
    if (!TidyUpUntilNothingRemoved()) return;
    MarkTablesChanged();
    PageControlChange(PageControl->currentWidget());
}

bool TDatabaseMainWindow::TidyUpUntilNothingRemoved() {
    // One tab's removal can leave another's placeholder unused (the placeholder settlement keeps
    // its municipality), so the tabs tidy again until none removes anything. Each pass that goes
    // on has removed a row, so this ends.
    bool changed = false;
    for (bool removed = true; removed;) {
        removed = false;
        for (TTabForm* form : m_forms)
            removed = form->TidyUp() || removed;
        changed = changed || removed;
    }
    return changed;
}

void TDatabaseMainWindow::TidyUpAtReloadOf(TTabForm* tab) {
    // The tab reloading shows its rows itself.
    if (TidyUpUntilNothingRemoved()) MarkTablesChanged(tab->DataGrid());
}

void TDatabaseMainWindow::IdleUpdate() {
    ApplyWindowEnabled();

    StatusCount->setText(StatusDataSet && StatusDataSet->active() && !StatusDataSet->isEditing()
                             ? RecordsNoun().counted(StatusDataSet->recordCount())
                             : QString());
    const bool connected = IsConnected();
    if (IdlePasses % kSizeEveryPasses == 0 && (connected || !DBFileName.isEmpty())) UpdateDatabaseSize();
    ++IdlePasses;

    for (std::size_t i = 0; i < m_places.size(); ++i)
        if (PlaceHas(i, ConnectedOnly)) FormAt(int(i))->setEnabled(connected);
    tbSave->setEnabled(connected);
    tbSaveKLADR->setEnabled(connected || !m_policy.saveKLADRNeedsDatabase);
    // Compaction rewrites the file: not for a database that is open read-only.
    tbCompress->setEnabled(connected && !ReadOnlyDatabase);

    // Until the login step has settled the account (nobody is logged in, or an opening waits for
    // its login) the tab in front keeps its state: the restricted mode of that time is no
    // account's, and the administrator who logs in next finds the tabs in the mode left.
    if (!WindowEnabled && RestrictedMode()) return;
    QWidget* active = PageControl->currentWidget();
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        if (m_places[i].sheet != active || !PlaceHas(i, IdleWhileCurrent)) continue;
        FormAt(int(i))->IdleUpdate();
        // Before the login step the mode is not yet the account's.
        if (WindowEnabled) FormAt(int(i))->FollowAccount();
    }
}

void TDatabaseMainWindow::FollowAccount() {
    for (TTabForm* form : m_forms)
        form->FollowAccount();
}

void TDatabaseMainWindow::TimerTimer() {
    ++TimerTicks;
    const int threshold = IsConnected() ? m_policy.ticksWithDatabase : m_policy.ticksWithoutDatabase;
    if (TimerTicks < threshold) return;
    if (CloseSplash()) {
        raise();
        activateWindow();
        return;
    }
    LoginStep();
}

void TDatabaseMainWindow::LoginStep() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Timer->stop();
    TimerTicks = 0;
    // The reopening after a compaction goes on with the account logged in before.
    if (const std::optional<ProjectAccount> kept = std::exchange(AccountAfterReopening, std::nullopt)) {
        SettleAccount(*kept);
        return;
    }
    if (!IsConnected()) {
        SettleAccount(ProjectAccount::None);
        return;
    }

    // Until a pair is accepted nobody is logged in: behind the dialog and between its showings
    // the window takes no command, and whatever checks the mode writes nothing.
    AwaitLogin();
    IdleUpdate();
    // The dialog offers the last name that logged in; after a refused pair it comes back with the
    // name as typed.
    frmLogin->Prepare(m_loginRetry ? frmLogin->edUser->text() : DefUserName);
    m_loginRetry = false;
    if (frmLogin->exec() != QDialog::Accepted) {
        EndProgram();
        return;
    }
    // The name is remembered (DefUser) only when the pair is accepted.
    if (const LoginKind kind = Login(frmLogin->edUser->text(), frmLogin->edPassword->text());
        kind != LoginKind::Refused) {
        SettleAccount(kind == LoginKind::Administrator ? ProjectAccount::Administrator
                                                       : ProjectAccount::Restricted);
        return;
    }
    ++LoginFailures;
    if (LoginFailures >= kLoginAttempts) {
        EndProgram();
        return;
    }
    m_loginRetry = true;
    TimerTicks = 1;
    Timer->start();
}

void TDatabaseMainWindow::EndProgram() {
    Timer->stop();
    if (EndProgramHandler)
        EndProgramHandler();
    else
        close();
}

// --- recent list -----------------------------------------------------------------------------

void TDatabaseMainWindow::BuildOpenMenu() {
    pmOpen->clear();
    for (int i = 0; i < RecentFiles.size(); ++i) {
        QAction* item =
            pmOpen->addAction(QString::number(i + 1) + QLatin1Char(' ') + NativePath(RecentFiles[i]));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] { RecentItemClick(i); });
    }
}

void TDatabaseMainWindow::SaveRecentList() {
    WriteRecentList(RecentFiles.mid(0, kRecentCount));
    BuildOpenMenu();
}

void TDatabaseMainWindow::UpdateRecentList() {
    // Entries beyond the twentieth stay in this run's menu; only twenty reach the settings.
    if (IsConnected()) MoveToFrontOfRecent(RecentFiles, TDatabaseModule::DatabasePath());
    SaveRecentList();
}

void TDatabaseMainWindow::RecentItemClick(int index) {
    if (!ProjectMayClose() || index < 0 || index >= RecentFiles.size()) return;
    const QString path = RecentFiles[index];
    if (!QFileInfo(path).fileName().isEmpty() && QFileInfo::exists(path)) {
        if (OpenAndLoad(path, true)) PageControl->setCurrentIndex(0);
        return;
    }
    if (AppMessageBox(
            QStringLiteral("Файл \"") + NativePath(path) +
                QStringLiteral("\" отсутствует на компьютере!!! Удалить его запись из истории файлов?"),
            AppMsg::Question) == AppMsg::No)
        return;
    RecentFiles.removeAt(index);
    SaveRecentList();
}

// --- opening ---------------------------------------------------------------------------------

void TDatabaseMainWindow::ShowPropertyUnconnected() {
    UpdateCaption();
    for (std::size_t i = 0; i < m_places.size(); ++i)
        if (PlaceHas(i, SettingsPage)) FormAt(int(i))->FormShow();
}

bool TDatabaseMainWindow::OpenAndLoad(const QString& path, bool resetLogin) {
    repaint();
    if (!m_module->OpenDatabase(path, resetLogin)) {
        ShowPropertyUnconnected();
        return false;
    }
    UpdateRecentList();
    LoadTabs();
    return true;
}

void TDatabaseMainWindow::tbOpenClick() {
    if (!ProjectMayClose()) return;
    const QString start = IsConnected() ? TDatabaseModule::DatabasePath() : m_module->InitialPath;
    const QString path =
        ChooseOpenFile(QStringLiteral("Открыть базу данных"), start, m_module->Profile().fileFilter, this);
    if (!path.isEmpty() && OpenAndLoad(path, true)) PageControl->setCurrentIndex(0);
}

QString TDatabaseMainWindow::NewDatabaseUnavailableText() const {
    if (!dmk) return QStringLiteral("Новую базу данных создать нельзя: ") + Tdmk::MissingFileText;
    if (const QString regions = dmk->RegionsUnavailableText(); !regions.isEmpty()) return regions;
    if (!QFileInfo(TemplateFile).isFile())
        return QStringLiteral("Отсутствует файл шаблона %1: новую базу данных создать нельзя.\n%2")
            .arg(QFileInfo(TemplateFile).fileName(), NativePath(TemplateFile));
    // Copying it would open and close a file a connection holds, which drops the connection's locks.
    if (db::IsOpenDatabaseFile(TemplateFile))
        return QStringLiteral("Файл шаблона %1 открыт в программе как база данных: новую базу данных "
                              "создать нельзя.\n%2")
            .arg(QFileInfo(TemplateFile).fileName(), NativePath(TemplateFile));
    return QString();
}

bool TDatabaseMainWindow::CreateFromTemplate(const QString& path) {
    // A file that another instance has open is never replaced; the lock also keeps it from being
    // opened elsewhere while the copy takes its place.
    db::InstanceLock lock;
    try {
        lock.acquire(path);
    } catch (const db::SqlError& error) {
        AppMessageBox(QStringLiteral("Ошибка при создании файла ") + NativePath(path) +
                          QStringLiteral("\n\n") + ErrorText(error),
                      AppMsg::Error);
        return false;
    }
    const QString temporary = path + db::kTemporaryFileSuffix;
    db::RemoveDatabaseFiles(temporary);
    bool created = QFile::copy(TemplateFile, temporary);
    if (created && !IsProjectDatabase(temporary)) {
        // A template that is no project database makes none: nothing is left of the attempt, and
        // an existing file under the new name stays as it was.
        db::RemoveDatabaseFiles(temporary);
        AppMessageBox(QStringLiteral("Файл шаблона %1 не является базой данных программы или поврежден: "
                                     "новую базу данных создать нельзя.\n%2")
                          .arg(QFileInfo(TemplateFile).fileName(), NativePath(TemplateFile)),
                      AppMsg::Error);
        return false;
    }
    if (created) {
        // The template may be installed read-only; the new database must be writable.
        QFile::setPermissions(temporary, QFile::permissions(temporary) | QFileDevice::WriteOwner |
                                             QFileDevice::ReadOwner | QFileDevice::WriteUser |
                                             QFileDevice::ReadUser);
        // An old journal beside the replaced file would be read into the new database.
        if (QFileInfo::exists(path)) db::RemoveDatabaseFiles(path);
        created = !QFileInfo::exists(path) && QFile::rename(temporary, path);
    }
    if (!created) {
        db::RemoveDatabaseFiles(temporary);
        AppMessageBox(QStringLiteral("Ошибка при создании файла ") + NativePath(path), AppMsg::Error);
    }
    return created;
}

void TDatabaseMainWindow::WriteNewProject() {
    db::TDataSet* project = m_module->ProjectDataSet();
    if (!project) return;
    project->first();
    project->edit();
    project->fieldByName(QStringLiteral("KLADR"))->setAsString(frmNewDB->RegionCode());
    project->fieldByName(QStringLiteral("sUser"))->setAsString(QString());
    project->fieldByName(QStringLiteral("sUserPass"))->setAsString(QString());
    project->post();
    UserName.clear();
    UserPassword.clear();
    // Whoever creates a database is its administrator; the login that follows the opening
    // decides the mode of the session.
    WriteAccount(*project, true, frmNewDB->AdminName(), frmNewDB->AdminPassword());
    DefUserName = AdminName;
}

void TDatabaseMainWindow::tbNewBaseClick() {
    if (!ProjectMayClose()) return;
    if (const QString unavailable = NewDatabaseUnavailableText(); !unavailable.isEmpty()) {
        AppMessageBox(unavailable, AppMsg::Error);
        return;
    }
    frmNewDB->StartFolder = IsConnected() ? DBFolder : QFileInfo(m_module->InitialPath).path();
    frmNewDB->OpenDatabasePath = TDatabaseModule::DatabasePath();
    if (frmNewDB->exec() != QDialog::Accepted) return;
    const QString path = frmNewDB->DatabasePath();
    if (IsConnected() && SameFilePath(path, TDatabaseModule::DatabasePath())) return; // the dialog refuses it
    if (!CreateFromTemplate(path)) return;

    repaint();
    if (!m_module->OpenDatabase(path, true)) {
        ShowPropertyUnconnected();
        return;
    }
    try {
        // Written by the opening itself, before anybody is logged in.
        const db::WritesLifted creating(m_module->ADOKadastrConnection);
        WriteNewProject();
    } catch (const std::exception& error) {
        ShowError(error);
    }
    UpdateRecentList();
    LoadTabs();
    PageControl->setCurrentIndex(0);
}

bool TDatabaseMainWindow::VacuumUnderProgress(const QString& source, const QString& target,
                                              const QString& caption, QString* failure) {
    failure->clear();
    QFile::remove(target);
    const std::unique_ptr<TThreadCompact> worker(NewWorker<TThreadCompact>());
    worker->SetDatabasePath(source);
    worker->Target = target;
    if (frmProgress) {
        worker->SetProgressDialog(frmProgress);
        frmProgress->setWindowTitle(caption);
        frmProgress->Label->setText(NativePath(QFileInfo(source).fileName()));
    }
    worker->start();
    if (frmProgress) frmProgress->exec();
    worker->wait();
    QCoreApplication::removePostedEvents(worker.get());
    const bool cancelled = worker->WasCancelled();
    if (worker->ErrorText().isEmpty() && !cancelled && QFileInfo::exists(target)) return true;
    if (!cancelled) *failure = worker->ErrorText().isEmpty() ? NativePath(target) : worker->ErrorText();
    db::RemoveDatabaseFiles(target);
    return false;
}

bool TDatabaseMainWindow::SaveAsTargetAllowed(const QString& target, const QString& failure) {
    if (!QFileInfo::exists(target)) return true;
    if (!m_policy.saveAsAsksBeforeReplacing || SameFilePath(target, TDatabaseModule::DatabasePath()) ||
        !QFileInfo(target).isFile()) {
        AppMessageBox(failure, AppMsg::Error);
        return false;
    }
    return AppMessageBox(QStringLiteral("Файл ") + NativePath(target) +
                             QStringLiteral(" существует. Перезаписать имеющийся файл?"),
                         AppMsg::Question) != AppMsg::No;
}

void TDatabaseMainWindow::tbSaveClick() {
    if (!IsConnected() || !ProjectMayClose()) return;
    // The command decides about a file that exists (refused, or replaced after its own question):
    // the dialog does not ask first.
    const QString target =
        ChooseSaveFile(QStringLiteral("Сохранить базу данных с другим именем"), DBFolder,
                       m_module->Profile().fileFilter, m_module->Profile().extension, this, false);
    if (target.isEmpty()) return;
    const QString failure = QStringLiteral("Ошибка при создании файла ") + NativePath(target);
    if (!SaveAsTargetAllowed(target, failure)) return;
    // A file that another instance has open is never replaced.
    db::InstanceLock lock;
    if (QFileInfo::exists(target)) {
        try {
            lock.acquire(target);
        } catch (const db::SqlError& error) {
            AppMessageBox(failure + QStringLiteral("\n\n") + ErrorText(error), AppMsg::Error);
            return;
        }
    }
    // A copy through the database engine holds every committed change, also those still in the
    // journal; it is written under a temporary name, checked, and renamed into place. Until then
    // the current database stays open.
    const QString temporary = target + db::kTemporaryFileSuffix;
    QString reason;
    if (!VacuumUnderProgress(TDatabaseModule::DatabasePath(), temporary, tbSave->toolTip(), &reason)) {
        // A copy that could not be written is reported as the command's own error; a cancelled
        // one needs no message.
        if (!reason.isEmpty()) AppMessageBox(failure, AppMsg::Error);
        return;
    }
    // An old journal beside a replaced file would be read into the copy.
    if (QFileInfo::exists(target)) db::RemoveDatabaseFiles(target);
    if (QFileInfo::exists(target) || !QFile::rename(temporary, target)) {
        db::RemoveDatabaseFiles(temporary);
        AppMessageBox(failure, AppMsg::Error);
        return;
    }
    lock.release();
    OpenAndLoad(target, false);
}

bool TDatabaseMainWindow::CompactOpenDatabase() {
    if (!IsConnected() || !ProjectMayClose()) return false;
    const QString path = TDatabaseModule::DatabasePath();
    // No other instance may take the file while it is swapped: the lock stays until it reopens.
    m_module->CloseConnection();

    const auto showFailure = [this](const QString& why) {
        // The message form of the compaction: a code (always 0 here), a blank and the text. The
        // text says why (a full disk in the words of every full-disk message), then what it means
        // for the file, as a failure after a command's own work says what stayed done.
        AppMessageBox(QStringLiteral("%1 %2\n\n%3").arg(0).arg(why, kNotCompacted),
                      m_policy.compactionErrorFlags);
    };
    // A file that another use in the program still holds could not be swapped afterwards: it is
    // refused before the copy, which takes minutes on a large database.
    if (const QString refusal = db::OpenInProgramRefusal(path); !refusal.isEmpty()) {
        showFailure(refusal);
        return false;
    }
    const QString temporary = path + db::kTemporaryFileSuffix;
    QString reason;
    if (!VacuumUnderProgress(path, temporary, QStringLiteral("Сжатие базы данных"), &reason)) {
        // The user's own stop needs no message; every failure does.
        if (!reason.isEmpty()) showFailure(reason);
        return false;
    }

    // The former file is kept as the backup; the database's name never goes without a file.
    try {
        db::ReplaceKeepingBackup(path, temporary, m_module->BackupPathOf(path));
        return true;
    } catch (const db::SqlError& failure) {
        db::RemoveDatabaseFiles(temporary);
        showFailure(ErrorText(failure));
        return false;
    }
}

void TDatabaseMainWindow::tbCompressClick() {
    if (!IsConnected() || !ProjectMayClose()) return;
    const QString path = TDatabaseModule::DatabasePath();
    StatusSize->setText(kSizeText);
    IdlePasses = kPassesBeforeSizeAfterCompaction;
    // Taken before the connection closes, which settles nobody.
    const ProjectAccount loggedIn = m_module->Account();
    // The compaction begins an opening: until the reopening settles an account nobody is logged
    // in, and the window takes no command and leaves its tabs as they are.
    SetWindowEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CompactOpenDatabase();
    // The database is opened again whether or not the compaction went through: its file is
    // then either the compacted copy or the untouched original.
    if (!m_policy.loginAfterCompaction) AccountAfterReopening = loggedIn;
    if (!OpenAndLoad(path, false)) AccountAfterReopening.reset();
    QApplication::restoreOverrideCursor();
}

// --- other commands --------------------------------------------------------------------------

void TDatabaseMainWindow::tbSaveKLADRClick() {
    if (frmKLADRs) frmKLADRs->exec();
}

void TDatabaseMainWindow::tbAboutClick() {
    if (AboutBox) AboutBox->exec();
}

void TDatabaseMainWindow::tbExitClick() {
    close();
}

void DestroyMainWindowAndSharedDialogs(TDatabaseMainWindow* window) {
    CloseSplash();
    delete window; // its dialogs and the region tree go with it
    frmTreeKLADR = nullptr;
    frmNewDB = nullptr;
    frmProgress = nullptr;
    frmFind = nullptr;
    frmFilter = nullptr;
    frmTableView = nullptr;
    frmLogin = nullptr;
    frmGraph = nullptr;
    AboutBox = nullptr;
    frmKLADRs = nullptr;
    frmPass = nullptr;
    delete dmk;
    dmk = nullptr;
}
