// The progress dialog: how it closes, and that the user cannot close it.
#include "common/ui/AppEvents.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A thread that ends without announcing it.
class SilentThread : public QThread {
protected:
    void run() override { msleep(50); }
};

// exec() with a guard, so that a dialog that fails to close fails the test instead of hanging it.
int ExecGuarded(TfrmProgress& dialog) {
    QTimer::singleShot(10000, &dialog, [&] { dialog.done(QDialog::Rejected); });
    return dialog.exec();
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closesWhenWatchedThreadEnds();
    void closesWhenWatchedThreadEndedBeforeShowing();
    void userCannotCloseIt();
    void doneWhileHiddenOnlyResetsTheBar();
    void laterShowingsAreNotClosedByAnOldWatch();
    void cancelButtonSetsFlagAndDisablesItself();
    void loopOfGuiThreadShowsItModally();
    void findsAnimationBesideOrAboveTheProgram();
};

void TestProgress::closesWhenWatchedThreadEnds() {
    TfrmProgress dialog;
    SilentThread thread;
    dialog.Watch(&thread);
    thread.start();
    QCOMPARE(ExecGuarded(dialog), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestProgress::closesWhenWatchedThreadEndedBeforeShowing() {
    TfrmProgress dialog;
    SilentThread thread;
    dialog.Watch(&thread);
    thread.start();
    thread.wait();
    QCoreApplication::processEvents(); // the end arrives while nothing is shown
    QCOMPARE(ExecGuarded(dialog), int(QDialog::Accepted));
}

void TestProgress::userCannotCloseIt() {
    TfrmProgress dialog;
    dialog.pb->setRange(1, 10);
    dialog.pb->setValue(5);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCloseEvent titleBarClose; // as the window system sends it
    QSpontaneKeyEvent::setSpontaneous(&titleBarClose);
    QCoreApplication::instance()->notify(&dialog, &titleBarClose); // sendEvent would clear the mark
    QVERIFY(!titleBarClose.isAccepted());
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(dialog.isVisible());

    QCoreApplication::postEvent(&dialog, new AppEvent(WM_THREAD_DONE));
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.pb->value(), 1); // "0", held within the range
}

void TestProgress::doneWhileHiddenOnlyResetsTheBar() {
    TfrmProgress dialog;
    dialog.pb->setRange(0, 10);
    dialog.pb->setValue(7);
    AppEvent done(WM_THREAD_DONE);
    QCoreApplication::sendEvent(&dialog, &done);
    QCOMPARE(dialog.pb->value(), 0);
    QVERIFY(!dialog.isVisible());
    // A program may still show and close it itself, as loops of the GUI thread do.
    dialog.show();
    QVERIFY(dialog.isVisible());
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

void TestProgress::laterShowingsAreNotClosedByAnOldWatch() {
    TfrmProgress dialog;
    SilentThread thread;
    dialog.Watch(&thread);
    thread.start();
    QCOMPARE(ExecGuarded(dialog), int(QDialog::Accepted));

    dialog.show(); // e.g. a loop of the GUI thread moving the bar itself
    thread.wait();
    QCoreApplication::sendPostedEvents(); // whatever the ended thread still had queued
    QVERIFY(dialog.isVisible());
    dialog.hide();
}

void TestProgress::cancelButtonSetsFlagAndDisablesItself() {
    TfrmProgress dialog;
    dialog.show();
    QVERIFY(!dialog.Cancelled);
    QTest::mouseClick(dialog.bt, Qt::LeftButton);
    QVERIFY(dialog.Cancelled);
    QVERIFY(!dialog.bt->isEnabled());
    QVERIFY(dialog.isVisible()); // it waits for the worker
    dialog.hide();

    dialog.show();
    QVERIFY(!dialog.Cancelled);
    QVERIFY(dialog.bt->isEnabled());
    QCOMPARE(dialog.bt->text(), QStringLiteral("Отмена"));
}

void TestProgress::loopOfGuiThreadShowsItModally() {
    QWidget main;
    main.show();
    TfrmProgress dialog(&main, TfrmProgress::ButtonCaption::Stop);
    QCOMPARE(dialog.bt->text(), QStringLiteral("Остановить"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The loop handles events meanwhile: none of them may reach the main window.
    QCOMPARE(QApplication::activeModalWidget(), &dialog);
    QTest::mouseClick(dialog.bt, Qt::LeftButton);
    QVERIFY(dialog.Cancelled);
    dialog.close();
    QVERIFY(!dialog.isVisible());

    QWidget* modalWhileRunning = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        modalWhileRunning = QApplication::activeModalWidget();
        QCoreApplication::postEvent(&dialog, new AppEvent(WM_THREAD_DONE));
    });
    QCOMPARE(ExecGuarded(dialog), int(QDialog::Accepted));
    QCOMPARE(modalWhileRunning, &dialog); // a worker's starter still gets a modal dialog
}

void TestProgress::findsAnimationBesideOrAboveTheProgram() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath("bin");
    QVERIFY(QDir(root.path()).mkdir("bin"));
    QCOMPARE(TfrmProgress::FindAnimationFile(program), QString());

    QFile parentFile(root.filePath("progress.gif"));
    QVERIFY(parentFile.open(QIODevice::WriteOnly));
    parentFile.close();
    QCOMPARE(TfrmProgress::FindAnimationFile(program), QFileInfo(parentFile).absoluteFilePath());

    QFile ownFile(QDir(program).filePath("progress.gif"));
    QVERIFY(ownFile.open(QIODevice::WriteOnly));
    ownFile.close();
    QCOMPARE(TfrmProgress::FindAnimationFile(program), QFileInfo(ownFile).absoluteFilePath());
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
