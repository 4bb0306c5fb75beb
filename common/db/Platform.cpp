#include "common/db/Platform.h"
#include "common/db/SystemMemory.h"

#include <QDir>
#include <QFile>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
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

} // namespace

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
