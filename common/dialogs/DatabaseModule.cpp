#include "common/dialogs/DatabaseModule.h"

#include "common/db/DatabaseFile.h"
#include "common/db/Schema.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/dialogs/Accounts.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kConnectError = QStringLiteral("Ошибка при соединении с базой кадастровой оценки.");
const QString kReadOnlyText =
    QStringLiteral("Нет права записи в файл %1.\nБаза данных открыта только для просмотра.");
// The table every project database has; a file without it is refused before it is changed.
const QString kProjectTable = QStringLiteral("ProjectData");

// The data modules alive, the program's own last: one program runs per process, and RestrictedMode
// reads its account.
QList<TDatabaseModule*>& Modules() {
    static QList<TDatabaseModule*> modules;
    return modules;
}
} // namespace

TDatabaseModule* ProgramDataModule() {
    return Modules().isEmpty() ? nullptr : Modules().constLast();
}

bool RestrictedMode() {
    const TDatabaseModule* module = ProgramDataModule();
    return !module || !module->MayWrite();
}

TDatabaseModule::TDatabaseModule(const TDatabaseProfile& profile, QObject* owner)
    : QObject(owner), m_profile(profile) {
    SetProgramSettingsKey(profile.settingsKey, profile.settingsName);
    const auto settings = OpenProgramSettings();
    InitialPath = settings->value(QString::fromLatin1(kRecentValuePrefix) + QLatin1Char('1')).toString();
    const QVariant defUser = settings->value(QString::fromLatin1(kDefUserValue));
    if (defUser.isValid()) DefUserName = defUser.toString();
    Modules().append(this);
}

TDatabaseModule::~TDatabaseModule() {
    Modules().removeAll(this);
    CloseDatabase();
}

QList<db::TDataSet*> TDatabaseModule::DataSets() const {
    QList<db::TDataSet*> list;
    for (QObject* child : children())
        if (auto* ds = qobject_cast<db::TDataSet*>(child)) list << ds;
    return list;
}

db::TDataSet* TDatabaseModule::DataSetByName(const QString& name) const {
    for (db::TDataSet* ds : DataSets())
        if (ds->objectName().compare(name, Qt::CaseInsensitive) == 0) return ds;
    return nullptr;
}

void TDatabaseModule::RejectRow(db::TDataSet& dataSet, const QString& message, const QString& fieldName) {
    ValidationFailed = true;
    Q_EMIT RowRejected(&dataSet, message, fieldName);
    db::Abort();
}

void TDatabaseModule::RejectRowOnError(db::TDataSet& dataSet, const std::exception& error) {
    if (IsDiskFull(error)) throw;
    RejectRow(dataSet, ErrorText(error), QString());
}

QString TDatabaseModule::DatabasePath() {
    return DBFolder + DBFileName;
}

QString TDatabaseModule::BackupPathOf(const QString& path) const {
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".~") + m_profile.extension);
}

void TDatabaseModule::CloseConnection() {
    if (WriteRunning()) return;
    for (db::TDataSet* ds : DataSets())
        ds->close();
    ADOKadastrConnection.close();
    m_account = ProjectAccount::None;
    m_writeGate.release();
    DBFolder.clear();
    DBFileName.clear();
    ReadOnlyDatabase = false;
}

void TDatabaseModule::CloseDatabase() {
    if (WriteRunning()) return;
    CloseConnection();
    m_instanceLock.release();
}

bool TDatabaseModule::OpenDatabase(const QString& path, bool resetLogin) {
    // Not even the account: a write that runs would fail at its next statement.
    if (WriteRunning()) return false;
    // The project open until now too: whatever is still open beside it writes nothing from here.
    SettleAccount(ProjectAccount::None);
    Q_EMIT OpeningStarted(resetLogin);
    CloseConnection();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        CloseDatabase();
        Q_EMIT OpeningFailed();
        return false;
    }
    try {
        const db::FileAccess access = db::CheckDatabaseFile(path);
        m_instanceLock.acquire(path);
        // Held now: what a compaction killed part-way left beside the file is no one else's.
        db::RemoveReplacementLeftovers(path, BackupPathOf(path));
        db::CheckSingleName(path);
        // From here until an account that may write is settled, no connection writes into it.
        m_writeGate = db::WriteGate(path, db::WriteRefusal::NobodyLoggedIn);
        ADOKadastrConnection.open(
            path, access == db::FileAccess::ReadOnly ? db::OpenMode::ReadOnly : db::OpenMode::ReadWrite,
            kProjectTable);
        // The engine also opens read-only a file it finds it cannot write.
        ReadOnlyDatabase = ADOKadastrConnection.isReadOnly();
        CheckProjectKind();
        bool upgraded = false;
        {
            const db::WritesLifted upgrading(ADOKadastrConnection);
            upgraded = UpgradeDatabase();
        }
        if (!upgraded) {
            CloseDatabase();
            Q_EMIT OpeningFailed();
            return false;
        }
        LoadAccounts();
        for (db::TDataSet* ds : DataSets())
            if (ds->tag != 1) ds->open();
        if (db::TDataSet* project = ProjectDataSet(); project && project->active()) project->first();
    } catch (...) {
        // Whatever stopped the opening, the user learns why.
        const QString detail = ErrorText(std::current_exception());
        CloseDatabase();
        AppMessageBox(kConnectError + QStringLiteral("\n\n") + detail, AppMsg::Error);
        Q_EMIT OpeningFailed();
        return false;
    }
    const QFileInfo info(path);
    DBFolder = info.absolutePath() + QLatin1Char('/');
    DBFileName = info.fileName();
    Q_EMIT DatabaseOpened(DBFileName);
    if (ReadOnlyDatabase)
        AppMessageBox(kReadOnlyText.arg(QDir::toNativeSeparators(info.absoluteFilePath())),
                      AppMsg::Information);
    return true;
}

void TDatabaseModule::BeginRunningWrite() {
    if (m_runningWrites++ == 0) Q_EMIT RunningWriteChanged(true);
}

void TDatabaseModule::EndRunningWrite() {
    if (--m_runningWrites == 0) Q_EMIT RunningWriteChanged(false);
}

void TDatabaseModule::SettleAccount(ProjectAccount account) {
    m_account = account;
    if (!IsConnected()) return;
    const bool mayWrite = MayWrite();
    if (mayWrite)
        m_writeGate.release();
    else // the gate says why, so that a refused write is told by its cause (a file open read-only
         // refuses in its own words before the gate is asked)
        m_writeGate = db::WriteGate(ADOKadastrConnection.path(), m_account == ProjectAccount::Restricted
                                                                     ? db::WriteRefusal::ViewingAccount
                                                                     : db::WriteRefusal::NobodyLoggedIn);
    ADOKadastrConnection.setRefusingWrites(!mayWrite);
}

bool TDatabaseModule::MayWrite() const {
    return IsConnected() && m_account == ProjectAccount::Administrator && !ReadOnlyDatabase;
}

void TDatabaseModule::CheckProjectKind() {
    const auto has = [this](const QString& table) {
        return !table.isEmpty() && db::tableExists(ADOKadastrConnection, table);
    };
    if (has(m_profile.projectTable) || !has(m_profile.otherProjectTable)) return;
    throw db::SqlError(0, QStringLiteral("Файл %1 не является проектом этой программы: это %2. Откройте его в той "
                                         "программе.")
                              .arg(QDir::toNativeSeparators(ADOKadastrConnection.path()), m_profile.otherProjectWords));
}

void TDatabaseModule::LoadAccounts() {
    db::Statement st(ADOKadastrConnection,
                     QStringLiteral("SELECT sAdmin, sAdmPass, sUser, sUserPass FROM ProjectData LIMIT 1"));
    const bool hasRow = st.step();
    auto read = [&](int column) { return hasRow ? DecodeAccountText(st.columnText(column)) : QString(); };
    AdminName = read(0);
    AdminPassword = read(1);
    UserName = read(2);
    UserPassword = read(3);
}
