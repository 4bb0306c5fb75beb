/*
 * Imports XML files one after another and keeps a running protocol and clock. btFormLoadClick
 * takes the paths from RunFiles and gives each to LoadFile, which checks the file and runs a
 * TLoadXML worker on it; the counts of that file are then added to the totals. StartTime,
 * FileCount and SecondsPerFile are set by the run and read by TimerTimer. A refused file lets the
 * run go on, while an empty path, a cancel or an exception ends it.
 */
#include "building/formLoadXML.h"

#include "building/ThreadLoadXML.h"
#include "common/core/Plural.h"
#include "common/core/XmlFileKind.h"
#include "common/exchange/ExistingNumbers.h"
#include "common/db/Connection.h"
#include "common/exchange/ImportFiles.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/formProgress.h"

#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include <algorithm>

TfrmLoadXML* frmLoadXML = nullptr;

namespace {

// For example, 3725 seconds give 01:02:05. Hours are not wrapped into days: 100 hours show as
// 100:00:00.
QString ClockText(qint64 seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TfrmLoadXML::TfrmLoadXML(QWidget* parent)
    : TLoadXMLDialog(kProtocolHeight, parent), Now([] { return QDateTime::currentSecsSinceEpoch(); }) {
    const int top = ProtocolBottom() + 4;
    lbAllFiles = new QLabel(this);
    lbAllFiles->setGeometry(8, top, 160, 16);
    lbTime = new QLabel(this);
    lbTime->setGeometry(190, top, 150, 16);
    lbTimeOst = new QLabel(this);
    lbTimeOst->setGeometry(360, top, 180, 16);
    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TfrmLoadXML::TimerTimer);
}

void TfrmLoadXML::showEvent(QShowEvent* event) {
    lbAllFiles->clear();
    lbTime->clear();
    lbTimeOst->clear();
    TLoadXMLDialog::showEvent(event);
}

void TfrmLoadXML::TimerTimer() {
    // The system clock can be set back during a run; the time gone then shows as zero instead of a
    // negative number.
    const qint64 elapsed = std::max<qint64>(0, Now() - StartTime);
    lbTime->setText(QStringLiteral("Прошло: ") + ClockText(elapsed));
    // With 5 files at 12 seconds each and 30 seconds gone, 60 - 30 leaves 00:00:30. During the
    // first file the average is still 0, so no estimate appears; a run that outlasts its estimate
    // shows zero.
    if (FileCount > 1 && SecondsPerFile > 0)
        lbTimeOst->setText(QStringLiteral("Осталось: ") +
                           ClockText(std::max<qint64>(0, FileCount * SecondsPerFile - elapsed)));
}

void TfrmLoadXML::btFormLoadClick() {
    ShowProtocol();
    Loaded = false;
    int loadedTotal = 0;
    int objectTotal = 0;
    StartTime = Now();
    // Cleared before the first TimerTimer call, since FileCount still holds the previous run's
    // number there and an old average would give a false time left.
    SecondsPerFile = 0;
    // The time gone shows from the start and at the end, also of a run shorter than a tick.
    TimerTimer();
    Timer->start();
    const QStringList paths = RunFiles();
    FileCount = int(paths.size());
    lbAllFiles->setText(QStringLiteral("Всего файлов: %1").arg(FileCount));
    int fileNumber = 0;
    try {
        for (const QString& path : paths) {
            ++fileNumber;
            // Both counts start at zero so that a file refused before its worker starts is
            // reported as 0 of 0 and not with the numbers of the file before it.
            FileObjectCount = 0;
            FileLoadedCount = 0;
            // This way out leaves Loaded false, so the caller sees no finished run. The timer and
            // ExistingBuildings have to be released here as well, because the code after the loop
            // is skipped.
            if (!LoadFile(path, fileNumber, fileNumber == 1)) {
                StopTimer();
                ExistingBuildings.reset();
                return;
            }
            loadedTotal += FileLoadedCount;
            objectTotal += FileObjectCount;
            AddProtocolLines({QStringLiteral("*** Всего ") +
                                  ObjectsNoun().agreeing(Participle(QStringLiteral("загружен")), FileLoadedCount.load()) +
                                  QStringLiteral(" из файла ") + ObjectsNoun().counted(FileLoadedCount.load()) +
                                  QStringLiteral(" из %1 ***").arg(FileObjectCount.load()),
                              QString()});
            // Tested after the file's totals are added, so the objects loaded before a cancel
            // still count in the protocol and in the sum of the run.
            if (frmProgress && frmProgress->Cancelled) break;
            // A whole-second average over the files so far, refused ones included: 25 seconds
            // after two files give 12.
            SecondsPerFile = (Now() - StartTime) / fileNumber;
        }
    } catch (const std::exception& e) {
        // An exception stops the remaining files, but the run still counts as ended and Loaded
        // becomes true, because earlier files may have changed the objects.
        AddProtocolLines({QStringLiteral("!!! Загрузка прервана: ") + ErrorLine(e)});
    }
    ExistingBuildings.reset();
    if (fileNumber > 1)
        AddProtocolLines({QStringLiteral("*** Всего ") +
                              ObjectsNoun().countedAfter(Participle(QStringLiteral("загружен")), loadedTotal) +
                          QStringLiteral(" из %1 ***").arg(objectTotal)});
    StopTimer();
    Loaded = true;
}

void TfrmLoadXML::StopTimer() {
    Timer->stop();
    TimerTimer();
}

bool TfrmLoadXML::LoadFile(const QString& path, int fileNumber, bool first) {
    if (path.isEmpty()) return false;
    if (first) lbProtocol->clear();
    AddProtocolLines({QStringLiteral("*** Загрузка файла №%1: ").arg(fileNumber) + ImportFileName(path)});
    FreeWorker();
    // The open database is never read as a list: closing the file would drop the connection's
    // locks on it.
    if (db::IsOpenDatabaseFile(path)) {
        AddProtocolLines({QStringLiteral("!!! Файл открыт в программе как база данных")});
        return true;
    }
    // A file of another kind is passed over: the files before and after it still load.
    if (RefusedForDoctype(path, QString())) return true;
    // A result of true tells the caller to go on with the next file; it does not mean that
    // anything was loaded.
    if (GetBuildingXMLFileKind(path) < 0) {
        AddProtocolLines({QStringLiteral("!!! Формат загружаемого файла неизвестен!!!")});
        return true;
    }
    auto* worker = NewWorker<TLoadXML>(this);
    worker->FileName = path;
    worker->NotifyProgress = true;
    // The worker gets its file name, snapshot and region tree here, before RunWorker starts it.
    worker->TakeSnapshot();
    if (frmTreeKLADR) worker->RegionTree = frmTreeKLADR->Snapshot();
    RunWorker(worker, path);
    return true;
}

bool ShowObjectsXMLImport() {
    if (!frmLoadXML) return false;
    frmLoadXML->ShowModal();
    return frmLoadXML->Loaded;
}
