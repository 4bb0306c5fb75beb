// The worker base: its end is always announced, cancel stops it, progress is throttled, protocol
// lines all arrive, and its calls into the GUI thread wait for the answer.
#include "common/db/Connection.h"
#include "common/ui/AppEvents.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/Worker.h"
#include "common/ui/formProgress.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// The dialog that started a worker: records the ends it is told of.
class Owner : public QObject {
public:
    // One entry for each end announced, empty when the run succeeded, so its size also tells how
    // many ends came.
    QStringList doneErrors;
    QStringList lines;
    // Stays -1 until an end arrives, which keeps "no end yet" apart from "ended with no lines".
    qsizetype linesAtDone = -1;

    // Call it before start(), or the first lines may go by unheard. With this object as the
    // receiver, lines from the worker's thread are appended in the thread the owner lives in, so
    // the list needs no lock.
    void Listen(Worker& worker) {
        connect(&worker, &Worker::ProtocolLinesAdded, this,
                [this](const QStringList& added) { lines += added; });
    }

protected:
    // The type is checked before the cast, which holds only for the program's own event.
    bool event(QEvent* event) override {
        if (event->type() != WM_THREAD_DONE) return QObject::event(event);
        doneErrors.append(static_cast<AppEvent*>(event)->ErrorText());
        linesAtDone = lines.size();
        return true;
    }
};

// Tells when the members of a worker's own class are destroyed.
struct MemberLife {
    // Shared, so that a test can still read the flag after the worker that held it is gone;
    // atomic, because the worker's thread reads it too.
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    ~MemberLife() { *ended = true; }
};

// A worker whose body is given by the test. Like any worker it has no destructor of its own.
class TestWorker : public Worker {
public:
    using Body = std::function<void(TestWorker&)>;
    // The tests do not make a Pass themselves: NewWorker, called in MakeTestWorker, takes only the
    // owner and the body.
    TestWorker(Pass pass, Owner* owner, Body body) : Worker(pass, owner), m_body(std::move(body)) {}

    using Worker::Cancelled;
    using Worker::Db;
    using Worker::ReportLabel;
    using Worker::ReportProgress;
    using Worker::ReportProtocolLine;
    using Worker::ReportRange;
    using Worker::Synchronize;

    // C++ destroys the members of a derived class before the base destructor runs. A base that
    // waited for its thread only in its own destructor would therefore let this member, and the
    // running body, go too early.
    MemberLife life;

protected:
    // Hands itself to the body, which reaches the reporting calls through the using declarations
    // above.
    void Execute() override { m_body(*this); }

private:
    Body m_body;
};

// Owned by a plain unique_ptr, so a worker goes by an ordinary delete at the end of its test or at
// reset().
std::unique_ptr<TestWorker> MakeTestWorker(Owner* owner, TestWorker::Body body) {
    return std::unique_ptr<TestWorker>(NewWorker<TestWorker>(owner, std::move(body)));
}

int ExecGuarded(TfrmProgress& dialog) {
    // A dialog that never closes ends as Rejected after 20 s, which fails the callers' comparison
    // with Accepted. With the dialog as its context, the timer dies together with it.
    QTimer::singleShot(20000, &dialog, [&] { dialog.done(QDialog::Rejected); });
    return dialog.exec();
}

// Starts the worker under the dialog, as every starter does, and waits for the dialog to close.
int RunUnderDialog(TestWorker& worker, TfrmProgress& dialog) {
    // The dialog is set before the thread starts, so that the first reports already have somewhere
    // to go. This thread handles no events between start() and exec(): what a fast worker queues
    // for it waits until the dialog runs.
    worker.SetProgressDialog(&dialog);
    worker.start();
    return ExecGuarded(dialog);
}

} // namespace

class TestWorkerBase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureIsReportedAndEndAnnounced_data();
    void failureIsReportedAndEndAnnounced();
    void cancelStopsTheWorkerAndNextRunStartsClear();
    void progressIsThrottledAndNoLineIsLost();
    void questionWaitsForTheScriptedAnswer();
    void workerAskedToStopIsNotLeftWaitingForAnAnswer();
    void synchronizeRunsInGuiThreadAfterEarlierLines();
    void workerWritesThroughItsOwnConnection();
    void workerOutlivesItsDialog();
    void deletedWorkerEndsItsThreadBeforeItsMembersGo();
};

void TestWorkerBase::failureIsReportedAndEndAnnounced_data() {
    QTest::addColumn<QString>("databasePath");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("exception") << QString() << 1 << "Файл не найден";
    QTest::newRow("not a std exception") << QString() << 2 << "Непредвиденная ошибка.";
    // Failure 0 makes the body do nothing, so the error can only come from opening the database.
    // The empty message means that its wording is not compared, only that there is some.
    QTest::newRow("database cannot be opened") << "/nonexistent/folder/x.mds" << 0 << "";
}

void TestWorkerBase::failureIsReportedAndEndAnnounced() {
    QFETCH(QString, databasePath);
    QFETCH(int, failure);
    QFETCH(QString, message);
    ScriptedMessageBoxes boxes;
    TfrmProgress dialog;
    Owner owner;
    const auto worker = MakeTestWorker(&owner, [failure](TestWorker&) {
        if (failure == 1) throw std::runtime_error("Файл не найден");
        if (failure == 2) throw 42;
    });
    worker->SetDatabasePath(databasePath);

    // Accepted even for a failed run: the dialog closes because the end is announced, not because
    // the work succeeded.
    QCOMPARE(RunUnderDialog(*worker, dialog), int(QDialog::Accepted));
    // The owner may be told a little after the dialog has closed, hence the retrying comparison.
    QTRY_COMPARE(owner.doneErrors.size(), 1);
    QVERIFY(!worker->ErrorText().isEmpty());
    if (!message.isEmpty()) QCOMPARE(worker->ErrorText(), message);
    QCOMPARE(owner.doneErrors.first(), worker->ErrorText());
    // Exactly one box for each failure, whichever way the body or the database failed.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, worker->ErrorText());
    QCOMPARE(boxes.shown().first().flags, AppMsg::Error);
}

void TestWorkerBase::cancelStopsTheWorkerAndNextRunStartsClear() {
    TfrmProgress dialog;
    Owner owner;
    // At 200 µs or more a record this is at least 200 s of work, far beyond the 20 s guard, so
    // only the cancel can end the run in time.
    constexpr int kRecords = 1'000'000;
    std::atomic<int> done = 0;
    const auto slow = MakeTestWorker(&owner, [&](TestWorker& self) {
        for (int i = 0; i < kRecords && !self.Cancelled(); ++i) {
            QThread::usleep(200);
            ++done;
        }
    });
    bool stillShownAfterClick = false;
    bool buttonDisabledAtOnce = false;
    // Fires once the dialog's loop is running. click() works through its handlers before it
    // returns, so the next two lines see the state right after the press, while the worker is
    // still busy.
    QTimer::singleShot(100, &dialog, [&] {
        dialog.bt->click();
        buttonDisabledAtOnce = !dialog.bt->isEnabled();
        stillShownAfterClick = dialog.isVisible();
    });
    QCOMPARE(RunUnderDialog(*slow, dialog), int(QDialog::Accepted));
    // The dialog can close before the thread has quite finished; the count is read only after it
    // has.
    QVERIFY(slow->wait(5000));
    QVERIFY(buttonDisabledAtOnce);
    QVERIFY(stillShownAfterClick);
    QVERIFY(done > 0 && done < kRecords);
    QVERIFY(dialog.Cancelled);

    // The flag left by that run must not stop the next worker before its dialog is shown.
    int counted = 0;
    const auto quick = MakeTestWorker(&owner, [&](TestWorker& self) {
        for (int i = 0; i < 5 && !self.Cancelled(); ++i)
            ++counted;
    });
    QCOMPARE(RunUnderDialog(*quick, dialog), int(QDialog::Accepted));
    // All five rounds ran, so Cancelled() was false from the very first check.
    QCOMPARE(counted, 5);
    QVERIFY(dialog.bt->isEnabled());
}

void TestWorkerBase::progressIsThrottledAndNoLineIsLost() {
    TfrmProgress dialog;
    Owner owner;
    int records = 0;
    qint64 elapsedMs = 0;
    const auto worker = MakeTestWorker(&owner, [&](TestWorker& self) {
        QElapsedTimer clock;
        clock.start();
        // The values reported below are taken modulo 1000 and so stay within this range.
        self.ReportRange(0, 1000);
        while (clock.elapsed() < 1000) {
            ++records;
            self.ReportProgress(records % 1000, QStringLiteral("Всего загружено: %1").arg(records));
            self.ReportProtocolLine(QString::number(records));
        }
        // Reported right behind the last progress, where throttling could swallow it; the checks
        // below want it delivered all the same.
        self.ReportLabel(QStringLiteral("Завершение..."));
        elapsedMs = clock.elapsed();
    });
    owner.Listen(*worker);
    int progressSignals = 0;
    QString lastLabel;
    int lastMaximum = 0;
    // The owner as context brings the slot into the GUI thread, so these plain variables are not
    // touched by the worker.
    connect(worker.get(), &Worker::ProgressChanged, &owner, [&](int, int maximum, int, const QString& label) {
        ++progressSignals;
        lastLabel = label;
        lastMaximum = maximum;
    });

    QCOMPARE(RunUnderDialog(*worker, dialog), int(QDialog::Accepted));
    QTRY_COMPARE(owner.doneErrors.size(), 1);

    QVERIFY(records > 1000);
    QCOMPARE(owner.lines.size(), records);
    // The counter goes up before each report, so the line at index 0 is "1". Comparing one by one
    // catches lost, doubled and swapped lines.
    for (int i = 0; i < records; ++i)
        QCOMPARE(owner.lines[i], QString::number(i + 1));
    QCOMPARE(owner.linesAtDone, qsizetype(records)); // all lines came before the end
    // One signal for each interval, with 3 to spare for the first, the last and rounding. Were the
    // interval 100 ms, a run of 1000 ms could give at most 10 + 3 = 13 signals, against well over
    // 1000 reports.
    QVERIFY2(progressSignals <= elapsedMs / Worker::kDeliveryIntervalMs + 3,
             qPrintable(QString::number(progressSignals)));
    QVERIFY(progressSignals >= 2);
    QCOMPARE(lastLabel, QStringLiteral("Завершение..."));
    QCOMPARE(lastMaximum, 1000);
    QCOMPARE(dialog.Label->text(), QStringLiteral("Завершение..."));
    QCOMPARE(dialog.pb->maximum(), 1000);
    QCOMPARE(dialog.pb->value(), 0); // reset by the end
}

void TestWorkerBase::questionWaitsForTheScriptedAnswer() {
    ScriptedMessageBoxes boxes;
    boxes.Answer(AppMsg::No);
    TfrmProgress dialog;
    Owner owner;
    int answer = 0;
    int recordsAfterAnswer = 0;
    const auto worker = MakeTestWorker(&owner, [&](TestWorker&) {
        answer = AppMessageBox(QStringLiteral("Продолжить выполнение команды?"), AppMsg::ErrorYesNo);
        // Going on with anything but the scripted No would leave 10 here, so the 0 checked below
        // shows that the worker had its answer before it continued.
        if (answer != AppMsg::No) recordsAfterAnswer = 10;
    });
    QCOMPARE(RunUnderDialog(*worker, dialog), int(QDialog::Accepted));
    QCOMPARE(answer, AppMsg::No);
    QCOMPARE(recordsAfterAnswer, 0);
    QCOMPARE(boxes.texts(), QStringList{"Продолжить выполнение команды?"});
    QCOMPARE(boxes.shown().first().flags, 20);
}

void TestWorkerBase::workerAskedToStopIsNotLeftWaitingForAnAnswer() {
    ScriptedMessageBoxes boxes;
    Owner owner;
    std::atomic<bool> asking = false;
    std::atomic<int> answer = 0;
    const auto worker = MakeTestWorker(&owner, [&](TestWorker&) {
        asking = true;
        answer = AppMessageBox(QStringLiteral("Перезаписать?"), AppMsg::Question);
    });
    worker->start();
    // Sleeps instead of handling events: had this thread served its queue here, the question would
    // be shown and answered.
    while (!asking)
        QThread::msleep(1);
    // The flag is raised just before the call, so this gives the worker time to get into the box
    // and wait there.
    QThread::msleep(20);
    // The GUI thread waits for the worker without serving it: the question is withdrawn.
    worker->TerminateAndWait();
    QCOMPARE(answer.load(), AppMsg::No);
    // Gives a request left in the queue its chance to appear; the withdrawn question must not turn
    // up late.
    QCoreApplication::processEvents();
    QVERIFY(boxes.shown().isEmpty());
}

void TestWorkerBase::synchronizeRunsInGuiThreadAfterEarlierLines() {
    Owner owner;
    QThread* ranIn = nullptr;
    qsizetype linesSeen = -1;
    const auto worker = MakeTestWorker(&owner, [&](TestWorker& self) {
        self.ReportProtocolLine(QStringLiteral("первая"));
        self.ReportProtocolLine(QStringLiteral("вторая"));
        // The worker waits here until the GUI thread has run this, so capturing locals by
        // reference is sound, and the owner's list is read in the thread that fills it.
        self.Synchronize([&] {
            ranIn = QThread::currentThread();
            linesSeen = owner.lines.size();
        });
    });
    owner.Listen(*worker);
    worker->start();
    QTRY_COMPARE(owner.doneErrors.size(), 1);
    QCOMPARE(ranIn, QThread::currentThread());
    // Both lines were still fresh when the call was made, so it must deliver what is waiting
    // before it runs its own code.
    QCOMPARE(linesSeen, qsizetype(2));
    QCOMPARE(owner.doneErrors.first(), QString());
}

void TestWorkerBase::workerWritesThroughItsOwnConnection() {
    QTemporaryDir dir;
    const QString path = dir.filePath("project.mds");
    {
        // The inner scope closes this connection before the worker opens the file.
        db::Connection setup(path, db::OpenMode::Create);
        setup.exec("CREATE TABLE Notes (ID INTEGER PRIMARY KEY AUTOINCREMENT, Text TEXT)");
    }
    Owner owner;
    const auto worker = MakeTestWorker(&owner, [](TestWorker& self) {
        // The quote and the "--" would break a statement pasted together from text; bound as a
        // parameter, they have to come back unchanged.
        self.Db().execute("INSERT INTO Notes (Text) VALUES (?)", {QStringLiteral("O'Neil; --")});
    });
    worker->SetDatabasePath(path);
    worker->start();
    QTRY_COMPARE(owner.doneErrors.size(), 1);
    QCOMPARE(owner.doneErrors.first(), QString());
    // A new connection sees only what was committed, not what the worker's connection still had
    // pending.
    db::Connection check(path);
    QCOMPARE(check.scalar("SELECT Text FROM Notes").toString(), QStringLiteral("O'Neil; --"));
}

void TestWorkerBase::workerOutlivesItsDialog() {
    Owner owner;
    // Made with new because it has to be deleted in the middle of the run.
    auto* dialog = new TfrmProgress;
    std::atomic<bool> dialogGone = false;
    std::atomic<bool> sawCancel = false;
    const auto worker = MakeTestWorker(&owner, [&](TestWorker& self) {
        int reported = 0;
        while (!dialogGone) {
            self.ReportProgress(++reported);
            QThread::msleep(1);
        }
        // The dialog is gone: its cancel still holds and progress goes nowhere.
        for (int i = 0; i < 300; ++i) {
            // Some 300 ms or more of reports after the dialog's death, enough for several
            // throttled deliveries rather than one.
            ++reported;
            self.ReportProgress(reported, QStringLiteral("Всего загружено: %1").arg(reported));
            QThread::msleep(1);
        }
        sawCancel = self.Cancelled();
    });
    worker->SetProgressDialog(dialog);
    worker->start();
    // The body reports no range of its own, and a progress bar ignores values outside its range; a
    // million leaves room for the growing count.
    dialog->pb->setRange(0, 1'000'000);
    QTRY_VERIFY(dialog->pb->value() > 0); // the dialog has been shown some progress
    dialog->bt->click();
    delete dialog;
    // Set only after the delete has finished, so the worker's second loop surely runs without a
    // dialog.
    dialogGone = true;
    QTRY_COMPARE(owner.doneErrors.size(), 1);
    QVERIFY(worker->wait(5000));
    QVERIFY(sawCancel);
    QCOMPARE(owner.doneErrors.first(), QString());
}

void TestWorkerBase::deletedWorkerEndsItsThreadBeforeItsMembersGo() {
    Owner owner;
    std::atomic<bool> running = false;
    // Starts as true, so that a body which never gets to its last line fails the test.
    std::atomic<bool> membersEndedWhileRunning = true;
    std::shared_ptr<std::atomic<bool>> membersEnded;
    auto worker = MakeTestWorker(&owner, [&](TestWorker& self) {
        running = true;
        while (!self.Cancelled())
            QThread::msleep(1);
        // Lingers after noticing the stop: a deletion that did not wait would destroy the members
        // during this sleep and be caught by the next line.
        QThread::msleep(20);
        membersEndedWhileRunning = membersEnded->load();
    });
    // Filled in only now because the body has to exist before the worker does; it must be done
    // before start(), as the body reads it. This copy also keeps the flag alive after the
    // deletion.
    membersEnded = worker->life.ended;
    worker->start();
    // Without this wait the deletion could come before the body begins, and nothing would be
    // tested.
    while (!running)
        QThread::msleep(1);
    // Deleting a running worker asks it to stop and waits for it before anything of it goes.
    worker.reset();
    // The members are gone once reset() returns, yet the body still saw them alive at its end.
    QVERIFY(*membersEnded);
    QVERIFY(!membersEndedWhileRunning);
}

QTEST_MAIN(TestWorkerBase)
#include "tst_worker.moc"
