// A racing instance for the lock tests: for the milliseconds of its third argument it takes and
// releases the instance lock of the database named by its first, over and over. While it holds the
// lock it appends "+<pid>" on taking it and "-<pid>" before releasing it to the log named by its
// second, one write each: two holds at once show as a "+" after a "+". Writes "holds <n>" at the
// end; a refusal other than another instance's hold ends it with "refused <code>".
#include "common/db/InstanceLock.h"
#include "common/db/SqlError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <thread>

#include <sqlite3.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    const QString database = QString::fromLocal8Bit(argv[1]);
    QFile log(QString::fromLocal8Bit(argv[2]));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return 2;
    const qint64 runMs = QByteArray(argv[3]).toLongLong();
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    int holds = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < runMs) {
        db::InstanceLock lock;
        try {
            lock.acquire(database);
        } catch (const db::SqlError& error) {
            if (error.code() == SQLITE_BUSY) continue;
            std::printf("refused %d\n", error.code());
            return 1;
        }
        log.write("+" + pid + "\n");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        log.write("-" + pid + "\n");
        ++holds;
    }
    std::printf("holds %d\n", holds);
    return 0;
}
