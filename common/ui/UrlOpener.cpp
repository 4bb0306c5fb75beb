#include "common/ui/UrlOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QTimer>

namespace {

// The one platform difference of opening an address.
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
// The system's own call starts the browser and reports whether it could.
const QString kPlatformOpener;
#else
// The desktop's opener hands the address to the browser the user chose and exits; without any
// browser it exits with a failure status, which the system call (it only starts the opener)
// never sees.
const QString kPlatformOpener = QStringLiteral("xdg-open");
#endif

// How long the opener's exit status is awaited. An opener still running by then has found a
// browser: some keep running in the foreground until the browser is closed, and whatever they
// report then is no failure to open.
constexpr int kOpenerWaitMs = 5000;

QString& OpenerCommand() {
    static QString command = kPlatformOpener;
    return command;
}

void RunOpener(const QString& program, const QUrl& url, const UrlOpenFailed& failed) {
    // No parent: an opener that outlives the wait is left running when the program ends, since
    // ending it could close the browser it runs; it frees itself when it exits.
    auto* opener = new QProcess;
    opener->setProgram(program);
    // The address is one argument, never read by a shell.
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    auto* wait = new QTimer(opener);
    wait->setSingleShot(true);
    const auto fail = [wait, failed] {
        const bool waiting = wait->isActive();
        wait->stop();
        if (waiting && failed) failed();
    };
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, fail](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) fail();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        fail();
        opener->deleteLater();
    });
    wait->start(kOpenerWaitMs);
    opener->start();
}

} // namespace

QString SetBrowserOpenerCommand(const QString& program) {
    QString previous = program;
    std::swap(OpenerCommand(), previous);
    return previous;
}

void OpenUrlInBrowser(const QUrl& url, UrlOpenFailed failed) {
    const QString& program = OpenerCommand();
    if (!program.isEmpty())
        RunOpener(program, url, failed);
    else if (!QDesktopServices::openUrl(url) && failed)
        failed();
}
