// A second instance for the lock tests: takes the instance lock of the database named by its
// argument, writes "locked" (or the refusal) and holds the lock until its input closes.
// With "starting" after the database it stands for a holder caught between making its lock file
// and writing it: it takes the file's own lock on the lock file as it is (made if missing), writes
// nothing into it, and holds it until its input closes.
#include "common/db/InstanceLock.h"
#include "common/db/SqlError.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// Locks the lock file as a starting holder does, both kinds of lock; false when it cannot.
bool LockAsAStartingHolder(const QString& lockPath) {
#if defined(_WIN32)
    (void)lockPath;
    return false;
#else
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &range) == 0; // held until the process ends
#endif
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString database = QString::fromLocal8Bit(argv[1]);
    db::InstanceLock lock;
    if (argc > 2 && std::strcmp(argv[2], "starting") == 0) {
        if (!LockAsAStartingHolder(db::InstanceLock::LockFilePath(database))) {
            std::printf("refused 0\n");
            std::fflush(stdout);
            return 1;
        }
    } else {
        try {
            lock.acquire(database);
        } catch (const db::SqlError& error) {
            std::printf("refused %d\n", error.code());
            std::fflush(stdout);
            return 1;
        }
    }
    std::printf("locked\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
