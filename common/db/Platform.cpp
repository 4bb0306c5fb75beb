#include "common/db/Platform.h"
#include "common/db/SystemMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#if defined(__linux__)
#include <sched.h>
#endif
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace db {

namespace {

#if defined(_WIN32)
const wchar_t* NativeName(const QString& path) {
    return reinterpret_cast<const wchar_t*>(path.utf16());
}
#else
// Syncs what a descriptor opened with flags refers to.
bool SyncOpened(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}
#endif

// More than a lock file ever holds: its holder's few lines.
constexpr qsizetype kMostOfALockFile = 4096;

#if !defined(_WIN32)
// Takes the lock a QLockFile holder keeps on its file, both kinds of it, as the holder does: a
// networked file system may honour only one of them.
bool LockWholeFile(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0; // to the end, however far it grows
    return ::fcntl(fd, F_SETLK, &range) == 0;
}

// Up to `most` bytes from the start of an open file; less when reading fails.
QByteArray ReadOpened(int fd, qsizetype most) {
    QByteArray content(most, Qt::Uninitialized);
    qsizetype read = 0;
    while (read < most) {
        const ssize_t got = ::pread(fd, content.data() + read, size_t(most - read), off_t(read));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        read += got;
    }
    content.truncate(read);
    return content;
}

// When an open file last changed, to the second; invalid when it cannot be told.
QDateTime LastModifiedOpened(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {};
    return QDateTime::fromSecsSinceEpoch(qint64(info.st_mtime), Qt::UTC);
}

// Whether path still names the file open as fd.
bool NamesOpenedFile(const QByteArray& path, int fd) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}
#endif

#if defined(__linux__)
// The file name of the program the process runs, from the system's record of it; `gone` tells,
// when there is none, whether the process has no program (it ended; or a thread of the kernel),
// as against one it may not look into.
QString ProgramOfProcess(qint64 pid, bool* gone) {
    char target[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    if (size < 0) {
        const int error = errno;
        // Without the process file system mounted nothing can be told of any process.
        *gone = error == ENOENT && ::access("/proc/self/exe", F_OK) == 0;
        return {};
    }
    QByteArray name(target, size);
    // A program replaced on the disk while it runs is still that program.
    static const QByteArray kReplaced = " (deleted)";
    if (name.endsWith(kReplaced)) name.chop(kReplaced.size());
    *gone = false;
    return QFileInfo(QFile::decodeName(name)).fileName();
}
#endif

#if defined(__linux__)
// The process's control group of a controller, as <root>/proc/self/cgroup names it: "" names the
// unified hierarchy. Empty when the process has none.
QByteArray ControlGroup(const QString& root, const QByteArray& controller) {
    QFile file(root + QStringLiteral("/proc/self/cgroup"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        // "id:controllers:path"; the path may hold colons of its own.
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0) continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        if (controller.isEmpty() ? controllers.isEmpty() : controllers.split(',').contains(controller))
            return line.mid(second + 1);
    }
    return {};
}

QList<QByteArray> FileFields(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readLine().simplified().split(' ');
}

// Processors' time of `quota` in every `period`, in whole processors; 0 without a quota ("max" or
// -1).
int ProcessorsOfQuota(const QByteArray& quota, const QByteArray& period) {
    const qint64 share = quota.toLongLong(), every = period.toLongLong();
    if (share <= 0 || every <= 0) return 0;
    return int(std::min<qint64>((share + every - 1) / every, INT_MAX));
}

// The smaller of two quotas, where 0 is none.
int SmallerQuota(int a, int b) {
    return a <= 0 ? b : b <= 0 ? a : std::min(a, b);
}

// The smallest quota on the way from the group (a path under the hierarchy's mount) to the
// hierarchy's root: a parent's quota holds for every group under it. A container without a
// control group namespace of its own is told the host's path of its group, which its own view
// does not hold; its group is mounted at the root, which is read then.
template <typename QuotaOf>
int SmallestQuotaUpwards(const QString& mount, QByteArray group, QuotaOf quotaOf) {
    while (group.endsWith('/'))
        group.chop(1);
    if (!group.isEmpty() && !QFileInfo(mount + QString::fromLocal8Bit(group)).isDir()) group.clear();
    int smallest = 0;
    for (;;) {
        smallest = SmallerQuota(smallest, quotaOf(mount + QString::fromLocal8Bit(group)));
        if (group.isEmpty()) return smallest;
        group.truncate(std::max<qsizetype>(group.lastIndexOf('/'), 0));
    }
}

// The processors the control groups' quotas allow, 0 without one: "quota period" in cpu.max of
// the unified hierarchy, or the two files of the older cpu controller.
int QuotaProcessors(const QString& root) {
    const QString mount = root + QStringLiteral("/sys/fs/cgroup");
    int quota = 0;
    if (const QByteArray group = ControlGroup(root, {}); !group.isEmpty())
        quota = SmallestQuotaUpwards(mount, group, [](const QString& folder) {
            const QList<QByteArray> max = FileFields(folder + QStringLiteral("/cpu.max"));
            return max.size() == 2 ? ProcessorsOfQuota(max[0], max[1]) : 0;
        });
    if (const QByteArray group = ControlGroup(root, "cpu"); !group.isEmpty())
        quota = SmallerQuota(quota, SmallestQuotaUpwards(mount + QStringLiteral("/cpu"), group,
                                                         [](const QString& folder) {
            return ProcessorsOfQuota(FileFields(folder + QStringLiteral("/cpu.cfs_quota_us")).value(0),
                                     FileFields(folder + QStringLiteral("/cpu.cfs_period_us")).value(0));
        }));
    return quota;
}

int AffinityProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}
#elif defined(_WIN32)
int AffinityProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    int count = 0;
    for (; process; process &= process - 1)
        ++count;
    return count;
}
#endif

} // namespace

bool ProcessRuns(qint64 pid, const QString& program) {
    if (pid <= 0 || pid > INT_MAX) return false; // no process has such an id
    const QString programName = QFileInfo(program).fileName();
#if defined(_WIN32)
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER; // that id names no process
    DWORD exitCode = 0;
    const bool ended = GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE;
    wchar_t image[4 * MAX_PATH];
    DWORD size = DWORD(std::size(image));
    const bool named = QueryFullProcessImageNameW(process, 0, image, &size);
    CloseHandle(process);
    if (ended) return false;
    return !named ||
           QFileInfo(QString::fromWCharArray(image, int(size))).fileName().compare(programName, Qt::CaseInsensitive) == 0;
#else
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return false;
#if defined(__linux__)
    bool gone = false;
    const QString running = ProgramOfProcess(pid, &gone);
    if (running.isEmpty()) return !gone;
    return running == programName;
#else
    (void)programName;
    return true;
#endif
#endif
}

bool RemoveLockFileIf(const QString& path,
                      const std::function<bool(const QByteArray& content, const QDateTime& lastModified)>& abandoned) {
#if defined(_WIN32)
    // A holder creates and opens its file in one step and keeps it open without letting it be
    // deleted: the removal of a held file fails by itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray content = file.read(kMostOfALockFile);
    const QDateTime lastModified = file.fileTime(QFileDevice::FileModificationTime);
    file.close();
    return abandoned(content, lastModified) && QFile::remove(path);
#else
    // A holder creates its file first and locks it a moment later, and writes its lines only then:
    // a file taken in that moment is still empty, and only `abandoned` can tell it from one whose
    // holder died before writing, by how long it has stayed so.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool removed = LockWholeFile(fd) && NamesOpenedFile(name, fd) &&
                         abandoned(ReadOpened(fd, kMostOfALockFile), LastModifiedOpened(fd)) &&
                         ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
#endif
}

int UsableProcessors(const QString& root) {
    int processors = 0;
#if defined(__linux__) || defined(_WIN32)
    processors = AffinityProcessors();
#endif
    if (processors <= 0) processors = int(std::thread::hardware_concurrency());
#if defined(__linux__)
    if (const int quota = QuotaProcessors(root); quota > 0) processors = std::min(processors, quota);
#else
    (void)root;
#endif
    return std::max(processors, 1);
}

void* allocateSystemMemory(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
#if defined(_WIN32)
    void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
#else
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#endif
    return p;
}

void releaseSystemMemory(void* memory, std::size_t bytes) {
    if (!memory) return;
#if defined(_WIN32)
    (void)bytes;
    VirtualFree(memory, 0, MEM_RELEASE);
#else
    munmap(memory, bytes == 0 ? 1 : bytes);
#endif
}

std::optional<FileIdentity> IdentityOfFile(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
#if defined(_WIN32)
    // A handle that asks for no access: it neither reads the file nor stands in anyone's way.
    const QString native = QDir::toNativeSeparators(path);
    HANDLE handle = CreateFileW(NativeName(native), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!read) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow, info.nNumberOfLinks};
#else
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), quint64(info.st_nlink)};
#endif
}

bool CreateHardLink(const QString& existing, const QString& newName) {
#if defined(_WIN32)
    return CreateHardLinkW(NativeName(QDir::toNativeSeparators(newName)),
                           NativeName(QDir::toNativeSeparators(existing)), nullptr);
#else
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(newName).constData()) == 0;
#endif
}

bool ReplaceFile(const QString& source, const QString& target) {
#if defined(_WIN32)
    return MoveFileExW(NativeName(QDir::toNativeSeparators(source)), NativeName(QDir::toNativeSeparators(target)),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return ::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
#endif
}

bool SyncFile(const QString& path) {
#if defined(_WIN32)
    HANDLE handle = CreateFileW(NativeName(QDir::toNativeSeparators(path)), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool synced = FlushFileBuffers(handle);
    CloseHandle(handle);
    return synced;
#else
    return SyncOpened(path, O_RDONLY);
#endif
}

bool SyncFolder(const QString& folder) {
#if defined(_WIN32)
    // The volume's own journal keeps a folder's entries; a moved file was written through.
    (void)folder;
    return true;
#else
    return SyncOpened(folder, O_RDONLY | O_DIRECTORY);
#endif
}

} // namespace db
