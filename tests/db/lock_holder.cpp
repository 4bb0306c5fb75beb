// A second instance for the lock tests: takes the instance lock of the database named by its
// argument, writes "locked" (or the refusal) and holds the lock until its input closes.
#include "common/db/InstanceLock.h"
#include "common/db/SqlError.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    db::InstanceLock lock;
    try {
        lock.acquire(QString::fromLocal8Bit(argv[1]));
    } catch (const db::SqlError& error) {
        std::printf("refused %d\n", error.code());
        std::fflush(stdout);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
