// The message box and file dialog seams, and the platform message box behind them.
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <thread>

// Plays the user in front of message boxes and file dialogs: most tests divert them to a script or
// handler, ask through the ordinary functions, then compare what was recorded with what was
// returned. The diversion is shared by the whole program, so a test that installs one has to put
// the previous one back. One test lets the real message box open and presses its button from a
// timer, since the call blocks until it is answered. The conversion of file filters is checked as
// a plain text function.
class TestSeams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scriptedBoxesRecordAndAnswer();
    void nestedScriptsRestoreTheOuterOne();
    void boxFromAnotherThreadIsShownByGuiThread();
    void platformBoxFollowsFlags_data();
    void platformBoxFollowsFlags();
    void chooserSeesEveryKindOfRequest();
    void pipeFiltersBecomeQtFilters_data();
    void pipeFiltersBecomeQtFilters();
};

void TestSeams::scriptedBoxesRecordAndAnswer() {
    ScriptedMessageBoxes boxes;
    // One answer for three boxes: the first takes it, and the two after it fall back to their
    // default.
    boxes.Answer(AppMsg::No);
    QCOMPARE(AppMessageBox(QStringLiteral("Удалить?"), 36), AppMsg::No);
    // Unscripted: the box's first button, as Enter would give.
    QCOMPARE(AppMessageBox(QStringLiteral("Продолжить?"), 20), AppMsg::Yes);
    // 16 lacks the 4 that asks for yes and no, so the only button, and thus the default, is OK.
    QCOMPARE(AppMessageBox(QStringLiteral("Ошибка!!!"), 16), AppMsg::Ok);
    QCOMPARE(boxes.texts(), QStringList({"Удалить?", "Продолжить?", "Ошибка!!!"}));
    QCOMPARE(boxes.shown().at(1).flags, 20);
}

void TestSeams::nestedScriptsRestoreTheOuterOne() {
    ScriptedMessageBoxes outer;
    {
        // Takes over from the outer script until the closing brace destroys it.
        ScriptedMessageBoxes inner;
        AppMessageBox(QStringLiteral("inner"), 64);
        QCOMPARE(inner.texts(), QStringList{"inner"});
    }
    AppMessageBox(QStringLiteral("outer"), 64);
    // Exactly one text: the inner box did not leak into the outer script, and the later one was
    // not lost.
    QCOMPARE(outer.texts(), QStringList{"outer"});
}

void TestSeams::boxFromAnotherThreadIsShownByGuiThread() {
    QThread* handlerThread = nullptr;
    // The thread is noted inside the handler, as that is the only place that shows who really runs
    // it.
    const auto previous = SetAppMessageBoxHandler([&](const QString&, int) {
        handlerThread = QThread::currentThread();
        return AppMsg::No;
    });
    // Zero is none of the answers a box gives (1, 6 and 7 in the table below), so it means "not
    // answered yet".
    std::atomic<int> answer = 0;
    std::thread asker([&] { answer = AppMessageBox(QStringLiteral("?"), AppMsg::Question); });
    // The asker waits until the GUI thread serves it.
    QTRY_COMPARE(answer.load(), AppMsg::No);
    // Joined only once the answer is in: joining earlier would block the very thread the asker is
    // waiting for.
    asker.join();
    QCOMPARE(handlerThread, QThread::currentThread());
    SetAppMessageBoxHandler(previous);
}

// The flags are a sum: 4 asks for yes and no instead of a lone OK, and 16, 32 or 64 picks the
// sign. So 36 is 32 + 4, a question with two buttons. The answers are 1 for OK, 6 for yes and 7
// for no.
void TestSeams::platformBoxFollowsFlags_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    const QList<int> ok{QMessageBox::Ok};
    // In ascending order of their Qt values, because the test sorts the shown buttons before
    // comparing.
    const QList<int> yesNo{QMessageBox::Yes, QMessageBox::No};
    QTest::newRow("4 yes/no, no sign")
        << 4 << int(QMessageBox::NoIcon) << yesNo << int(QMessageBox::Yes) << 6;
    QTest::newRow("16 error") << 16 << int(QMessageBox::Critical) << ok << int(QMessageBox::Ok) << 1;
    QTest::newRow("20 error yes/no") << 20 << int(QMessageBox::Critical) << yesNo << int(QMessageBox::No)
                                     << 7;
    QTest::newRow("36 question") << 36 << int(QMessageBox::Question) << yesNo << int(QMessageBox::No) << 7;
    QTest::newRow("64 information") << 64 << int(QMessageBox::Information) << ok << int(QMessageBox::Ok) << 1;
}

void TestSeams::platformBoxFollowsFlags() {
    QFETCH(int, flags);
    QFETCH(int, icon);
    QFETCH(QList<int>, buttons);
    QFETCH(int, press);
    QFETCH(int, answer);
    // AppMessageBox is given no title, so the caption expected below has to come from here.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Пратина"));
    QMainWindow main;
    // Shown because the box gets no parent from the caller and must find this window by itself.
    main.show();

    QString caption;
    QWidget* owner = nullptr;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QList<int> shownButtons;
    // Armed before the call, as AppMessageBox returns only after an answer: the timer fires inside
    // the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        owner = box->parentWidget();
        shownIcon = box->icon();
        for (QAbstractButton* button : box->buttons())
            shownButtons.append(box->standardButton(button));
        // Comes last: the click ends the box, so everything to be compared has been copied out
        // before it.
        box->button(QMessageBox::StandardButton(press))->click();
    });
    QCOMPARE(AppMessageBox(QStringLiteral("Текст"), flags), answer);
    QCOMPARE(caption, QStringLiteral("Пратина"));
    QCOMPARE(owner, &main);
    QCOMPARE(int(shownIcon), icon);
    // The order of buttons in a box depends on the platform's style, so only the set is compared.
    std::sort(shownButtons.begin(), shownButtons.end());
    QCOMPARE(shownButtons, buttons);
}

void TestSeams::chooserSeesEveryKindOfRequest() {
    QList<FileDialogRequest> requests;
    // Answers differently by kind, so that one handler covers several files, a cancelled dialog
    // and a single path.
    const auto previous = SetFileChooserHandler([&](const FileDialogRequest& request) {
        requests.append(request);
        if (request.kind == FileDialogKind::OpenFiles) return QStringList{"/d/a.xml", "/d/b.xml"};
        if (request.kind == FileDialogKind::SaveFile) return QStringList(); // cancelled
        return QStringList{"/d/chosen"};
    });
    QCOMPARE(ChooseOpenFile("Открыть", "/d", "Файлы XML (*.xml)|*.xml"), QStringLiteral("/d/chosen"));
    QCOMPARE(ChooseOpenFiles("Открыть", "/d", "*.xml"), QStringList({"/d/a.xml", "/d/b.xml"}));
    // The handler's empty list, a cancelled dialog, reaches the caller as an empty string.
    QCOMPARE(ChooseSaveFile("Сохранить", "/d/out_0001.xml", "XML|*.xml", "xml"), QString());
    QCOMPARE(ChooseFolder("Папка", "/d"), QStringLiteral("/d/chosen"));
    SetFileChooserHandler(previous);

    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[0].kind, FileDialogKind::OpenFile);
    // The handler sees the filter as the caller wrote it, still with its pipe.
    QCOMPARE(requests[0].filter, QStringLiteral("Файлы XML (*.xml)|*.xml"));
    QCOMPARE(requests[1].kind, FileDialogKind::OpenFiles);
    QCOMPARE(requests[2].kind, FileDialogKind::SaveFile);
    // A suggested file name travels inside the start path, not in a field of its own.
    QCOMPARE(requests[2].startPath, QStringLiteral("/d/out_0001.xml"));
    QCOMPARE(requests[2].defaultSuffix, QStringLiteral("xml"));
    QCOMPARE(requests[3].kind, FileDialogKind::Folder);
    QCOMPARE(requests[3].caption, QStringLiteral("Папка"));
}

// In the pipe form names and patterns alternate; Qt wants the patterns in brackets, parted by
// spaces, and the entries parted by ";;".
void TestSeams::pipeFiltersBecomeQtFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("qt filter unchanged") << "Файлы XML (*.xml);;Все (*)"
                                         << "Файлы XML (*.xml);;Все (*)";
    // The name already ends with its patterns, so they must not be added a second time.
    QTest::newRow("name with its patterns") << "Файлы XML (*.xml)|*.xml"
                                            << "Файлы XML (*.xml)";
    // Four fields make two pairs: each name gets its own patterns in brackets, and "*.xls;*.xlsx"
    // becomes "*.xls *.xlsx".
    QTest::newRow("name without patterns, two entries") << "Книги Excel|*.xls;*.xlsx|Все файлы|*.*"
                                                        << "Книги Excel (*.xls *.xlsx);;Все файлы (*.*)";
    QTest::newRow("semicolons in the name's bracket") << "Excel (*.xls;*.xlsx)|*.xls;*.xlsx"
                                                      << "Excel (*.xls *.xlsx)";
    // The third field has no patterns to pair with and is dropped, leaving the first entry intact.
    QTest::newRow("dangling name ignored") << "XML|*.xml|Лишнее"
                                           << "XML (*.xml)";
}

void TestSeams::pipeFiltersBecomeQtFilters() {
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(QtFileFilter(filter), expected);
}

QTEST_MAIN(TestSeams)
#include "tst_seams.moc"
