#include "land/WndMain.h"

#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/db/InstanceLock.h"
#include "common/db/SqlError.h"
#include "common/dialogs/formABOUT.h"
#include "common/dialogs/formLogin.h"
#include "common/dialogs/formNewDB.h"
#include "common/dialogs/formSplash.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formKLADRs.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/FileChooser.h"
#include "common/ui/IdleTimer.h"
#include "common/ui/formProgress.h"
#include "land/Accounts.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/ThreadCompact.h"
#include "land/frameCategory.h"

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

TWndMain* WndMain = nullptr;

namespace {
const QString kDatabaseFilter = QStringLiteral("Базы кадастровой оценки (*.mds)|*.mds");
const QString kBackupExtension = QStringLiteral(".~mds");
const QString kTemporarySuffix = QStringLiteral(".~tmp");
constexpr int kTimerIntervalMs = 500;
constexpr int kSizeEveryPasses = 100;
constexpr int kLoginAttempts = 3;

// Captions of the tab sheets, in order.
constexpr TSheetCaption kSheets[] = {
    {"tsProperty", "Настройки"},
    {"tsMOs", "Муниципальные образования"},
    {"tsRates", "Ставки налога"},
    {"tsPosels", "Населенные пункты"},
    {"tsRegPochvy", "Почвенные разности по региону"},
    {"tsZors", "Землепользования"},
    {"tsZorPochvy", "Почвенные разности по землепользованиям"},
    {"tsParcels", "Земельные участки"},
    {"tsDictionary", "Показатели"},
};

// The forms that work only on a connected database (the soil forms stay enabled).
constexpr LandForm kConnectedForms[] = {LandForm::Property,  LandForm::MaxRates, LandForm::MOs,
                                        LandForm::Rates,     LandForm::Posels,   LandForm::Parcels,
                                        LandForm::Dictionary};

// The forms whose category chooser the main window fills after an opening, in order.
constexpr LandForm kCategoryForms[] = {LandForm::Property,  LandForm::Parcels,  LandForm::MOs,
                                       LandForm::Posels,    LandForm::MaxRates, LandForm::Rates,
                                       LandForm::Dictionary};

// The forms that receive the project's KLADR code and category after an opening.
constexpr LandForm kProjectDataForms[] = {LandForm::Parcels,   LandForm::MOs,      LandForm::Rates,
                                          LandForm::Posels,    LandForm::MaxRates, LandForm::Property,
                                          LandForm::Dictionary};

// The forms loaded after the splash lines, in order.
constexpr LandForm kLaterLoadedForms[] = {LandForm::Posels,     LandForm::MaxRates,  LandForm::Rates,
                                          LandForm::Dictionary, LandForm::RegPochvy, LandForm::Zors,
                                          LandForm::ZorPochvy};

QString BackupPathOf(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + kBackupExtension);
}

void RemoveDatabaseFiles(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void ShowCompactionError(const QString& text) {
    // The message form of the compaction: a code (always 0 here), a blank and the text.
    AppMessageBox(QStringLiteral("%1 %2").arg(0).arg(text), AppMsg::Information);
}
} // namespace

bool SameFilePath(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif
    const QString left = QDir::cleanPath(QDir::fromNativeSeparators(a));
    const QString right = QDir::cleanPath(QDir::fromNativeSeparators(b));
    return left.compare(right, kPathCase) == 0;
}

void MoveToFrontOfRecent(QStringList& list, const QString& path) {
    if (path.isEmpty()) return;
    if (!list.isEmpty() && SameFilePath(list.first(), path)) return;
    for (int i = 1; i < list.size(); ++i) {
        if (SameFilePath(list[i], path)) {
            list.removeAt(i);
            break;
        }
    }
    list.prepend(path);
}

// --- creation --------------------------------------------------------------------------------

TWndMain::TWndMain(QWidget* parent) : TDatabaseMainWindow(parent) {
    TemplateFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Base.mdb"));
    BaseCaption = QGuiApplication::applicationDisplayName();
    setWindowTitle(BaseCaption);
    resize(1100, 750);

    CreatePages();

    Timer = new QTimer(this);
    Timer->setInterval(kTimerIntervalMs);
    connect(Timer, &QTimer::timeout, this, &TWndMain::TimerTimer);
    StartIdleTimer(this, [this] { IdleUpdate(); });

    if (dm) {
        connect(dm, &Tdm::OpeningStarted, this, [this](bool resetLogin) {
            WindowEnabled = false;
            if (resetLogin) {
                TimerTicks = 0;
                LoginFailures = 0;
                loginRetry_ = false;
            }
        });
        connect(dm, &Tdm::OpeningFailed, this, [this] { WindowEnabled = true; });
        connect(dm, &Tdm::DatabaseOpened, this, [this](const QString&) { UpdateCaption(); });
    }
    RecentFiles = ReadRecentList();
    BuildOpenMenu();
    // Disabled until the first login step has run.
    centralWidget()->setEnabled(false);
}

TWndMain::~TWndMain() {
    if (WndMain == this) WndMain = nullptr;
}

void TWndMain::CreatePages() {
    const std::vector<QWidget*> sheets = CreateSheets(kSheets);
    QWidget** members[] = {&tsProperty, &tsMOs,       &tsRates,   &tsPosels,    &tsRegPochvy,
                           &tsZors,     &tsZorPochvy, &tsParcels, &tsDictionary};
    for (std::size_t i = 0; i < sheets.size(); ++i)
        *members[i] = sheets[i];

    const auto [propertyHolder, maxRatesHolder] = SplitSettingsSheet(tsProperty);
    const std::array<QWidget*, kLandFormCount> holders = {propertyHolder, maxRatesHolder, tsMOs,  tsRates,
                                                          tsPosels,       tsRegPochvy,    tsZors, tsZorPochvy,
                                                          tsParcels,      tsDictionary};
    for (QWidget* holder : holders)
        AddFormPlace(holder);

    currentIndex_ = 0;
    connect(PageControl, &QTabWidget::currentChanged, this, &TWndMain::OnCurrentChanged);
}

QWidget* TWndMain::SheetOf(LandForm form) const {
    switch (form) {
    case LandForm::Property:
    case LandForm::MaxRates:
        return tsProperty;
    case LandForm::MOs:
        return tsMOs;
    case LandForm::Rates:
        return tsRates;
    case LandForm::Posels:
        return tsPosels;
    case LandForm::RegPochvy:
        return tsRegPochvy;
    case LandForm::Zors:
        return tsZors;
    case LandForm::ZorPochvy:
        return tsZorPochvy;
    case LandForm::Parcels:
        return tsParcels;
    case LandForm::Dictionary:
        return tsDictionary;
    }
    return nullptr;
}

// --- loading ---------------------------------------------------------------------------------

void TWndMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    PageControl->setCurrentIndex(0);
    LoadTabs();
    Form(LandForm::Property)->FormShow();
}

void TWndMain::LoadTabs() {
    const bool connected = dm && dm->IsConnected();
    QString projectKLADR;
    int projectCategory = -1;
    try {
        if (connected) {
            dm->adtProjectData->close();
            dm->adtProjectData->open();
            dm->adtProjectData->first();
            SetDisplayFormats();
            MarkTablesChanged();
            projectKLADR = dm->adtProjectData->fieldByName(QStringLiteral("KLADR"))->asString();
            const db::TField* category = dm->adtProjectData->fieldByName(QStringLiteral("Category"));
            projectCategory = category->isNull() ? -1 : category->asInteger();
        }
        frmTreeKLADR->SplashLine = ShowSplashLine;
        frmTreeKLADR->BuildTree(connected, projectKLADR, dmk);

        for (LandForm form : kCategoryForms) {
            if (TfrmCategory* frame = Form(form)->CategoryFrame()) {
                frame->FillList();
                if (form == LandForm::Parcels && connected)
                    frame->AddItem(QStringLiteral("Все категории"), -1);
            }
        }
        if (connected)
            for (LandForm form : kProjectDataForms)
                Form(form)->ApplyProjectData(projectKLADR, projectCategory);

        const auto splashLine = [](int line, const QString& text) {
            if (!frmSplash) return;
            frmSplash->SetLine(line, text);
            PumpMessages();
        };
        splashLine(2, QStringLiteral("Загрузка земельных участков..."));
        Form(LandForm::Parcels)->LoadTable();
        splashLine(3, QStringLiteral("Загрузка муниципальных образований..."));
        Form(LandForm::MOs)->LoadTable();
        splashLine(4, QStringLiteral("Загрузка населенных пунктов..."));
        Timer->start();
        for (LandForm form : kLaterLoadedForms)
            Form(form)->LoadTable();
    } catch (const std::exception& error) {
        ShowError(error);
    }
    // The splash closes and the login follows whatever happened above.
    if (!Timer->isActive()) Timer->start();
    UpdateCaption();
}

void TWndMain::UpdateCaption() {
    if (dm && dm->IsConnected())
        setWindowTitle(BaseCaption + QStringLiteral(" [") + DBFileName + QStringLiteral("]"));
    else
        setWindowTitle(BaseCaption);
}

void TWndMain::SetDisplayFormats() {
    // The data module keeps the one table of which fields take which of the project's formats.
    if (dm) dm->SetDisplayFormats();
}

// --- tab protocol ----------------------------------------------------------------------------

void TWndMain::OnCurrentChanged(int index) {
    QWidget* leaving = PageControl->widget(currentIndex_);
    if (leaving && !PageControlChanging(leaving)) {
        const QSignalBlocker blocker(PageControl);
        PageControl->setCurrentIndex(currentIndex_);
        return;
    }
    currentIndex_ = index;
    PageControlChange(PageControl->widget(index));
}

bool TWndMain::PageControlChanging(QWidget* leaving) {
    if (leaving == tsProperty) {
        Form(LandForm::Property)->FormHide();
        return true;
    }
    if (leaving == tsParcels) return Form(LandForm::Parcels)->CanLeave();
    if (leaving == tsPosels) return Form(LandForm::Posels)->CanLeave();
    if (leaving == tsMOs) return Form(LandForm::MOs)->CanLeave();
    if (leaving == tsRates) return Form(LandForm::Rates)->CanLeave();
    // The soil sheets hide their forms themselves.
    if (leaving == tsRegPochvy) Form(LandForm::RegPochvy)->FormHide();
    if (leaving == tsZors) Form(LandForm::Zors)->FormHide();
    if (leaving == tsZorPochvy) Form(LandForm::ZorPochvy)->FormHide();
    return true;
}

void TWndMain::PageControlChange(QWidget* entering) {
    // Only the municipalities, settlements and plots sheets show a record count; the others show
    // none rather than the count of the table left behind.
    StatusDataSet = nullptr;
    if (entering == tsProperty) {
        Form(LandForm::Property)->FormShow();
        Form(LandForm::MaxRates)->FormShow();
    } else if (entering == tsMOs) {
        Form(LandForm::MOs)->FormShow();
        StatusDataSet = dm ? dm->adsMOs : nullptr;
    } else if (entering == tsPosels) {
        Form(LandForm::Posels)->FormShow();
        StatusDataSet = dm ? dm->adsPosels : nullptr;
    } else if (entering == tsParcels) {
        Form(LandForm::Parcels)->FormShow();
        StatusDataSet = dm ? dm->adsParcels : nullptr;
    } else if (entering == tsRates) {
        Form(LandForm::Rates)->FormShow();
    } else if (entering == tsZorPochvy) {
        Form(LandForm::ZorPochvy)->FormShow();
    }
}

void TWndMain::closeEvent(QCloseEvent* event) {
    // A pending edit that cannot be posted keeps the program open.
    QWidget* active = PageControl->currentWidget();
    const bool canClose = !active || active == tsProperty || PageControlChanging(active);
    if (active == tsProperty) Form(LandForm::Property)->FormHide();
    if (!canClose) {
        event->ignore();
        return;
    }
    Timer->stop();
    event->accept();
}

// --- idle routine, timer and login ------------------------------------------------------------

void TWndMain::IdleUpdate() {
    // The window's contents follow WindowEnabled; the frame stays enabled so that the dialogs it
    // owns can be answered while an opening runs.
    centralWidget()->setEnabled(WindowEnabled);
    ToolBar->setEnabled(WindowEnabled);

    StatusCount->setText(StatusDataSet && StatusDataSet->active()
                             ? QString::number(StatusDataSet->recordCount()) + QStringLiteral(" записей")
                             : QString());
    if (IdlePasses % kSizeEveryPasses == 0) {
        const qint64 bytes = DBFileName.isEmpty() ? 0 : QFileInfo(Tdm::DatabasePath()).size();
        StatusSize->setText(QStringLiteral("Размер базы данных: ") + QString::number(bytes / 1024 / 1000) +
                            QStringLiteral(" МБ"));
    }
    ++IdlePasses;

    const bool connected = dm && dm->IsConnected();
    for (LandForm form : kConnectedForms)
        Form(form)->setEnabled(connected);
    tbSave->setEnabled(connected);
    // Compaction rewrites the file: not for a database that is open read-only.
    tbCompress->setEnabled(connected && !ReadOnlyDatabase);

    QWidget* active = PageControl->currentWidget();
    if (active == tsRates) {
        Form(LandForm::Rates)->IdleUpdate();
    } else if (active == tsProperty) {
        Form(LandForm::MaxRates)->IdleUpdate();
        Form(LandForm::Property)->IdleUpdate();
    } else if (active == tsPosels) {
        Form(LandForm::Posels)->IdleUpdate();
    } else if (active == tsMOs) {
        Form(LandForm::MOs)->IdleUpdate();
    } else if (active == tsParcels) {
        Form(LandForm::Parcels)->IdleUpdate();
    } else if (active == tsDictionary) {
        Form(LandForm::Dictionary)->IdleUpdate();
    } else if (active == tsRegPochvy) {
        Form(LandForm::RegPochvy)->IdleUpdate();
    } else if (active == tsZors) {
        Form(LandForm::Zors)->IdleUpdate();
    } else if (active == tsZorPochvy) {
        Form(LandForm::ZorPochvy)->IdleUpdate();
    }
}

void TWndMain::TimerTimer() {
    ++TimerTicks;
    if (TimerTicks < 2) return;
    if (CloseSplash()) {
        raise();
        activateWindow();
        return;
    }
    LoginStep();
}

void TWndMain::LoginStep() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Timer->stop();
    TimerTicks = 0;
    RestrictedMode = false;
    WindowEnabled = true;
    IdleUpdate();
    if (!dm || !dm->IsConnected()) return;

    // The dialog offers the last name that logged in; after a refused pair it comes back with the
    // name as typed.
    frmLogin->Prepare(loginRetry_ ? frmLogin->edUser->text() : DefUserName);
    loginRetry_ = false;
    if (frmLogin->exec() != QDialog::Accepted) {
        EndProgram();
        return;
    }
    // The name is remembered (DefUser) only when the pair is accepted.
    if (Login(frmLogin->edUser->text(), frmLogin->edPassword->text()) != LoginKind::Refused) return;
    ++LoginFailures;
    if (LoginFailures >= kLoginAttempts) {
        EndProgram();
        return;
    }
    loginRetry_ = true;
    TimerTicks = 1;
    Timer->start();
}

void TWndMain::EndProgram() {
    Timer->stop();
    if (EndProgramHandler)
        EndProgramHandler();
    else
        close();
}

// --- recent list -----------------------------------------------------------------------------

void TWndMain::BuildOpenMenu() {
    pmOpen->clear();
    for (int i = 0; i < RecentFiles.size(); ++i) {
        QAction* item =
            pmOpen->addAction(QString::number(i + 1) + QLatin1Char(' ') + NativePath(RecentFiles[i]));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] { RecentItemClick(i); });
    }
}

void TWndMain::SaveRecentList() {
    WriteRecentList(RecentFiles.mid(0, kRecentCount));
    BuildOpenMenu();
}

void TWndMain::UpdateRecentList() {
    // Entries beyond the twentieth stay in this run's menu; only twenty reach the settings.
    if (dm && dm->IsConnected()) MoveToFrontOfRecent(RecentFiles, dm->DatabasePath());
    SaveRecentList();
}

void TWndMain::RecentItemClick(int index) {
    if (index < 0 || index >= RecentFiles.size()) return;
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

void TWndMain::ShowPropertyUnconnected() {
    UpdateCaption();
    Form(LandForm::Property)->FormShow();
}

bool TWndMain::OpenAndLoad(const QString& path, bool resetLogin) {
    repaint();
    if (!dm->OpenDatabase(path, resetLogin)) {
        ShowPropertyUnconnected();
        return false;
    }
    UpdateRecentList();
    LoadTabs();
    return true;
}

void TWndMain::tbOpenClick() {
    const QString start = dm->IsConnected() ? dm->DatabasePath() : dm->InitialPath;
    const QString path = ChooseOpenFile(QStringLiteral("Открыть базу данных"), start, kDatabaseFilter, this);
    if (!path.isEmpty() && OpenAndLoad(path, true)) PageControl->setCurrentIndex(0);
}

QString TWndMain::NewDatabaseUnavailableText() const {
    if (!dmk) return QStringLiteral("Новую базу данных создать нельзя: ") + Tdmk::MissingFileText;
    if (const QString regions = dmk->RegionsUnavailableText(); !regions.isEmpty()) return regions;
    if (!QFileInfo(TemplateFile).isFile())
        return QStringLiteral("Отсутствует файл шаблона %1: новую базу данных создать нельзя.\n%2")
            .arg(QFileInfo(TemplateFile).fileName(), NativePath(TemplateFile));
    return QString();
}

bool TWndMain::CreateFromTemplate(const QString& path) {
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
    const QString temporary = path + kTemporarySuffix;
    QFile::remove(temporary);
    bool created = QFile::copy(TemplateFile, temporary);
    if (created) {
        // The template may be installed read-only; the new database must be writable.
        QFile::setPermissions(temporary, QFile::permissions(temporary) | QFileDevice::WriteOwner |
                                             QFileDevice::ReadOwner | QFileDevice::WriteUser |
                                             QFileDevice::ReadUser);
        // An old journal beside the replaced file would be read into the new database.
        if (QFileInfo::exists(path)) RemoveDatabaseFiles(path);
        created = !QFileInfo::exists(path) && QFile::rename(temporary, path);
    }
    if (!created) {
        QFile::remove(temporary);
        AppMessageBox(QStringLiteral("Ошибка при создании файла ") + NativePath(path), AppMsg::Error);
    }
    return created;
}

void TWndMain::tbNewBaseClick() {
    if (const QString unavailable = NewDatabaseUnavailableText(); !unavailable.isEmpty()) {
        AppMessageBox(unavailable, AppMsg::Error);
        return;
    }
    frmNewDB->StartFolder = dm->IsConnected() ? DBFolder : QFileInfo(dm->InitialPath).path();
    frmNewDB->OpenDatabasePath = dm->DatabasePath();
    if (frmNewDB->exec() != QDialog::Accepted) return;
    const QString path = frmNewDB->DatabasePath();
    if (dm->IsConnected() && SameFilePath(path, dm->DatabasePath())) return; // the dialog refuses it
    if (!CreateFromTemplate(path)) return;

    repaint();
    if (!dm->OpenDatabase(path, true)) {
        ShowPropertyUnconnected();
        return;
    }
    try {
        db::TDataSet& project = *dm->adtProjectData;
        project.first();
        project.edit();
        project.fieldByName(QStringLiteral("KLADR"))->setAsString(frmNewDB->RegionCode());
        project.fieldByName(QStringLiteral("sUser"))->setAsString(QString());
        project.fieldByName(QStringLiteral("sUserPass"))->setAsString(QString());
        project.post();
        UserName.clear();
        UserPassword.clear();
        // Whoever creates a database is its administrator; the login that follows the opening
        // decides the mode of the session.
        RestrictedMode = false;
        StoreAccount(project, true, frmNewDB->AdminName(), frmNewDB->AdminPassword());
        DefUserName = AdminName;
    } catch (const std::exception& error) {
        ShowError(error);
    }
    UpdateRecentList();
    LoadTabs();
    PageControl->setCurrentIndex(0);
}

bool TWndMain::VacuumUnderProgress(const QString& source, const QString& target, const QString& caption,
                                   QString* failure) {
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
    RemoveDatabaseFiles(target);
    return false;
}

void TWndMain::tbSaveClick() {
    if (!dm->IsConnected()) return;
    const QString target = ChooseSaveFile(QStringLiteral("Сохранить базу данных с другим именем"), DBFolder,
                                          kDatabaseFilter, QStringLiteral("mds"), this);
    if (target.isEmpty()) return;
    const QString failure = QStringLiteral("Ошибка при создании файла ") + NativePath(target);
    // An existing file is never overwritten.
    if (QFileInfo::exists(target)) {
        AppMessageBox(failure, AppMsg::Error);
        return;
    }
    // A copy through the database engine holds every committed change, also those still in the
    // journal; it is written under a temporary name and renamed into place.
    const QString temporary = target + kTemporarySuffix;
    QString reason;
    if (!VacuumUnderProgress(dm->DatabasePath(), temporary, tbSave->toolTip(), &reason)) {
        // A copy that could not be written is reported as the command's own error; a cancelled
        // one needs no message.
        if (!reason.isEmpty()) AppMessageBox(failure, AppMsg::Error);
        return;
    }
    if (!QFile::rename(temporary, target)) {
        RemoveDatabaseFiles(temporary);
        AppMessageBox(failure, AppMsg::Error);
        return;
    }
    OpenAndLoad(target, false);
}

bool TWndMain::CompactOpenDatabase() {
    if (!dm->IsConnected()) return false;
    const QString path = dm->DatabasePath();
    // No other instance may take the file while it is swapped: the lock stays until it reopens.
    dm->CloseConnection();

    const QString temporary = path + kTemporarySuffix;
    QString reason;
    if (!VacuumUnderProgress(path, temporary, QStringLiteral("Сжатие базы данных"), &reason)) {
        if (!reason.isEmpty()) ShowCompactionError(reason);
        return false;
    }

    // The former file is kept as the backup; on any failure it goes back under its own name.
    const QString backup = BackupPathOf(path);
    QString failure;
    if (QFileInfo::exists(backup) && !QFile::remove(backup)) {
        failure = QStringLiteral("Не удалось удалить файл ") + NativePath(backup);
    } else if (QFile original(path); !original.rename(backup)) {
        failure = original.errorString();
    } else if (QFile compacted(temporary); !compacted.rename(path)) {
        failure = compacted.errorString();
        QFile::rename(backup, path);
    }
    if (failure.isEmpty()) return true;
    RemoveDatabaseFiles(temporary);
    ShowCompactionError(failure);
    return false;
}

void TWndMain::tbCompressClick() {
    if (!dm->IsConnected()) return;
    const QString path = dm->DatabasePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CompactOpenDatabase();
    // The database is opened again whether or not the compaction went through: its file is
    // then either the compacted copy or the untouched original.
    OpenAndLoad(path, false);
    QApplication::restoreOverrideCursor();
}

// --- other commands --------------------------------------------------------------------------

void TWndMain::tbSaveKLADRClick() {
    if (frmKLADRs) frmKLADRs->exec();
}

void TWndMain::tbAboutClick() {
    if (AboutBox) AboutBox->exec();
}

void TWndMain::tbExitClick() {
    close();
}
