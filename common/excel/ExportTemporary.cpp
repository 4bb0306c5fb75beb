#include "common/excel/ExportTemporary.h"

#include "common/core/FileWriteError.h"
#include "common/excel/ExcelError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace excel {

namespace {

// How often a name is drawn anew when another export's clean-up took the file just made.
constexpr int kCreateTries = 8;
// How long a mark of use held by a clean-up (for as long as one file takes to remove) is waited for.
constexpr int kMarkWaitMs = 2000;

const QString kLockSuffix = QStringLiteral(".lock");

// A mark of use that only a process that has ended leaves stale, however old it is: a run may
// write one workbook for a long time.
std::unique_ptr<QLockFile> MarkOfUse(const QString& path) {
    auto mark = std::make_unique<QLockFile>(path + kLockSuffix);
    mark->setStaleLockTime(0);
    return mark;
}

// The name of the temporary files and of their marks: "~", a name, a dot, the six letters or
// digits QTemporaryFile draws, ".tmp".
const QRegularExpression& LeftoverName() {
    static const QRegularExpression name(QStringLiteral("^~.+\\.[A-Za-z0-9]{6}\\.tmp(\\.lock)?$"));
    return name;
}

// Empty, or the start of what an export writes: a package (.xlsx), a compound file (.xls) or the
// sheet stream an .xls is made of, which begins with the record that opens a workbook.
bool HoldsAWorkbookBegun(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    return head.isEmpty() || head == QByteArrayView("PK\x03\x04") || head == QByteArrayView("\xD0\xCF\x11\xE0") ||
           head == QByteArrayView("\x09\x08\x10\x00", 4);
}

} // namespace

ExportTemporary::ExportTemporary(const QString& target) {
    const QFileInfo file(target);
    const QString pattern =
        file.absoluteDir().filePath(QStringLiteral("~") + file.completeBaseName() + QStringLiteral(".XXXXXX.tmp"));
    for (int tries = 0; tries < kCreateTries; ++tries) {
        m_file = std::make_unique<QTemporaryFile>(pattern);
        errno = 0;
        if (!m_file->open()) {
            const int systemError = errno;
            if (IsDiskFullError(systemError)) throw FileWriteFailure(target, *m_file, systemError);
            throw ExcelError(QStringLiteral("Не удалось создать файл в папке \"%1\": %2")
                                        .arg(QDir::toNativeSeparators(file.absolutePath()), m_file->errorString()));
        }
        m_file->close();
        m_inUse = MarkOfUse(m_file->fileName());
        // Another export's clean-up may have seen the file before it was marked: once marked, it is
        // ours if it is still there.
        errno = 0;
        const bool marked = m_inUse->tryLock(kMarkWaitMs);
        const int systemError = errno;
        if (marked && QFileInfo::exists(m_file->fileName())) {
            RemoveLeftovers();
            return;
        }
        // A mark that cannot be written for want of room is a full volume, not a busy name.
        if (!marked && m_inUse->error() != QLockFile::LockFailedError && IsDiskFullError(systemError))
            throw FileWriteError(target, QString(), true);
        m_inUse.reset();
    }
    throw ExcelError(QStringLiteral("Не удалось создать файл в папке \"%1\"")
                                .arg(QDir::toNativeSeparators(file.absolutePath())));
}

ExportTemporary::~ExportTemporary() {
    m_file.reset();
    m_inUse.reset();
}

void ExportTemporary::RemoveLeftovers() const {
    // What a killed run left is recognised by its name, by what this run's own file is (its owner,
    // its permissions: a user's file of such a name is seldom private, and a workbook renamed into
    // place no longer is) and by what it holds.
    const QFileInfo own(m_file->fileName());
    const QDir folder = own.absoluteDir();
    QStringList leftovers;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (!LeftoverName().match(name).hasMatch()) continue;
        const QString path = folder.filePath(name);
        const QString file = path.endsWith(kLockSuffix) ? path.chopped(kLockSuffix.size()) : path;
        if (file != own.absoluteFilePath() && !leftovers.contains(file)) leftovers << file;
    }
    for (const QString& path : leftovers) {
        const QFileInfo leftover(path);
        if (leftover.exists() && (!leftover.isFile() || leftover.isSymLink() || leftover.ownerId() != own.ownerId() ||
                                  leftover.permissions() != own.permissions() || !HoldsAWorkbookBegun(path)))
            continue;
        // A mark held by a running process keeps the file; a stale one goes with it.
        const std::unique_ptr<QLockFile> mark = MarkOfUse(path);
        if (!mark->tryLock(0)) continue;
        QFile::remove(path);
    }
}

} // namespace excel
