#pragma once

// Helpers of the program tests (land and building): answering the program's modal dialogs from a
// timer, as a person at the screen would, and reading a project file or a written workbook behind
// the program's back.

#include "common/db/Connection.h"
#include "common/db/InstanceLock.h"
#include "common/dialogs/DatabaseMainWindow.h"
#include "common/dialogs/DatabaseModule.h"
#include "common/dialogs/formLogin.h"
#include "common/dialogs/formNewDB.h"
#include "common/dialogs/formPass.h"
#include "common/excel/SheetReader.h"
#include "common/grid/BusyScope.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

// How long a test waits for the login step after an opening.
inline constexpr int kLoginWaitMs = 8000;
// The main window's timer closes the splash and runs the login a few ticks after each opening;
// the tests let it tick fast.
inline constexpr int kTimerIntervalMs = 10;

// Runs a helper that checks with QVERIFY or QCOMPARE and ends the calling case when the helper
// failed, so that a failed start is reported instead of going on with no window.
#define STEP(helper)                                                                                         \
    do {                                                                                                     \
        helper;                                                                                              \
        if (QTest::currentTestFailed()) return;                                                              \
    } while (false)

// Answers every showing of a modal dialog of class T with `answer` (which closes it, or leaves it
// open to be answered again on the next look).
template <class T> class ModalDriver {
public:
    explicit ModalDriver(std::function<void(T*, int call)> answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            answer(dialog, calls++);
        });
        timer_.start(10);
    }
    int calls = 0;

private:
    QTimer timer_;
};

struct Pair {
    QString name;
    QString password;
};

// Answers the login dialog with the pairs in order (the last one again when they run out).
inline std::unique_ptr<ModalDriver<TfrmLogin>> AnswerLogins(QList<Pair> pairs) {
    return std::make_unique<ModalDriver<TfrmLogin>>([pairs](TfrmLogin* dialog, int call) {
        const Pair& pair = pairs.at(std::min(call, int(pairs.size()) - 1));
        dialog->edUser->setText(pair.name);
        dialog->edPassword->setText(pair.password);
        dialog->bbOk->click();
    });
}

// Reopens the window's database from the recent list and answers its login as a person types:
// the proposed name kept, a wrong password typed into the password box, then `password`. *held
// gets what the password box held each time the dialog showed.
inline void ReopenTypingPasswords(TDatabaseMainWindow* window, const QString& password, QStringList* held) {
    ModalDriver<TfrmLogin> login([&](TfrmLogin* dialog, int call) {
        *held << dialog->edPassword->text();
        QTest::keyClicks(dialog->edPassword, call == 0 ? QStringLiteral("wrong") : password);
        dialog->bbOk->click();
    });
    window->RecentItemClick(0);
    QTRY_VERIFY_WITH_TIMEOUT(login.calls >= 2 && !window->Timer->isActive(), kLoginWaitMs);
}

// A column of the project row of the database file at path.
inline QVariant ReadProjectValue(const QString& path, const QString& column) {
    db::Connection connection(path, db::OpenMode::ReadOnly);
    return connection.scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ProjectData"));
}

// Shows a program's main window just created, with a fast timer and its ends counted in *ended
// instead of closing it, and waits until its first loading has ended with the login step that
// only enables it.
inline void ShowStartedWindow(TDatabaseMainWindow* window, int* ended) {
    window->Timer->setInterval(kTimerIntervalMs);
    window->EndProgramHandler = [ended] { ++*ended; };
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(window->WindowEnabled && !window->Timer->isActive(), kLoginWaitMs);
}

// Runs the new-database command of the window for a file `name` (with the program's extension)
// in folder, for the classifier's first region, with the administrator's name and password.
inline void CreateDatabaseThroughDialog(TDatabaseMainWindow* window, const QString& folder,
                                        const QString& name, const QString& admin, const QString& password) {
    ModalDriver<TfrmNewDB> driver([&](TfrmNewDB* dialog, int) {
        dialog->cbRegion->setCurrentIndex(0);
        Q_EMIT dialog->cbRegion->activated(0);
        dialog->edPath->setText(folder);
        dialog->edName->setText(name);
        dialog->edAdmin->setText(admin);
        dialog->edAdmPass->setText(password);
        dialog->edAdmPass2->setText(password);
        dialog->bbOk->click();
    });
    window->tbNewBaseClick();
    QCOMPARE(driver.calls, 1);
}

// Waits until the login step after an opening has run with the given answers.
inline void WaitForLogin(TDatabaseMainWindow* window, QList<Pair> pairs) {
    auto driver = AnswerLogins(pairs);
    QTRY_VERIFY_WITH_TIMEOUT(driver->calls >= 1 && !window->Timer->isActive(), kLoginWaitMs);
}

// The cases of OpenPastALockFileOfADeadStart: the lock file of a start that died, empty or half
// written (`kind`), each new and old.
inline void AddLockFilesOfADeadStart(const QString& kind, const QByteArray& halfWritten) {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("old");
    for (const auto& [name, content] : {std::pair{QStringLiteral("empty"), QByteArray()}, std::pair{kind, halfWritten}})
        for (const bool old : {false, true})
            QTest::newRow(qPrintable(name + (old ? QStringLiteral(", old") : QStringLiteral(", new")))) << content << old;
}

// Opens the project at path, closed, through `open` (the open command, the file chosen) after a
// start that died left its lock file holding the case's content (empty or half written), changed a
// minute ago when the case is old (longer than a start takes), else just now. An old file is
// cleared and the project opens, logged in with `login`; a new one is kept, and the refusal names
// the lock file to remove.
inline void OpenPastALockFileOfADeadStart(TDatabaseMainWindow* window, const TDatabaseModule& module,
                                          const QString& path, const std::function<void()>& open,
                                          const ScriptedMessageBoxes& boxes, const Pair& login) {
    QFETCH(QByteArray, content);
    QFETCH(bool, old);
    const QString lockPath = db::InstanceLock::LockFilePath(path);
    {
        QFile lockFile(lockPath);
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        QVERIFY(lockFile.write(content) == content.size() && lockFile.flush());
        if (old)
            QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    open();
    if (old) {
        QVERIFY(module.IsConnected());
        WaitForLogin(window, {login});
        QCOMPARE(boxes.texts(), QStringList());
        return;
    }
    QVERIFY(!module.IsConnected());
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Ошибка при соединении с базой кадастровой оценки.\n\nБаза данных занята другой "
                                        "программой или другим пользователем. Повторите действие позже.\n\nФайл %1 "
                                        "открывается другой копией программы, или ее запуск был прерван: файл "
                                        "блокировки %2 не называет копию программы. Если файл не открыт ни в одной "
                                        "копии программы ни на одном компьютере, повторите попытку через 10 с или "
                                        "удалите файл блокировки.")
                             .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(lockPath))});
    QFile lockFile(lockPath);
    QVERIFY(lockFile.open(QIODevice::ReadOnly));
    QCOMPARE(lockFile.readAll(), content);
}

// Changes one account's pair through the password dialog that `open` shows: the name, the
// current password, the new one twice, and OK once the dialog has checked the current password.
// A dialog still open after its OK (the pair was refused), or whose OK stays disabled for three
// seconds, is cancelled. Returns how often the dialog was answered (0: it never showed).
inline int ChangePairThroughDialog(const std::function<void()>& open, const QString& name,
                                   const QString& current, const QString& password) {
    bool clicked = false;
    ModalDriver<TfrmPass> driver([&](TfrmPass* dialog, int call) {
        if (clicked || call > 300) {
            dialog->reject();
            return;
        }
        if (call == 0) {
            dialog->edUserName->setText(name);
            dialog->edCurPass->setText(current);
            dialog->edNewPass->setText(password);
            dialog->edNewPass2->setText(password);
        }
        if (dialog->bbOk->isEnabled()) {
            clicked = true;
            dialog->bbOk->click();
        }
    });
    open();
    return driver.calls;
}

// The widgets a bar holds beside its command buttons (the address, category, municipality and land
// user frames, a check box): the bar's "»" menu cannot offer them, so the bar must keep them.
inline QList<QWidget*> BarFrames(const QToolBar* bar) {
    QList<QWidget*> frames;
    for (QAction* action : bar->actions()) {
        const auto* held = qobject_cast<QWidgetAction*>(action);
        if (held && held->defaultWidget() && action->isVisible()) frames << held->defaultWidget();
    }
    return frames;
}

// The tool bars in sight on the window's current sheet, the window's own included.
inline QList<QToolBar*> BarsInSight(const TDatabaseMainWindow* window) {
    QList<QToolBar*> bars = window->PageControl->currentWidget()->findChildren<QToolBar*>();
    bars << window->ToolBar;
    bars.removeIf([](const QToolBar* bar) { return !bar->isVisible(); });
    return bars;
}

// Resizes a shown main window and enters each of its tabs in turn, laid out, calling check(tab).
inline void ForEveryTabAt(TDatabaseMainWindow* window, int width, int height,
                          const std::function<void(const QString&)>& check) {
    window->resize(width, height);
    QTRY_COMPARE(window->width(), width);
    for (int i = 0; i < window->PageControl->count(); ++i) {
        window->PageControl->setCurrentIndex(i);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        check(window->PageControl->tabText(i));
        if (QTest::currentTestFailed()) return;
    }
}

// On every tab of a window narrowed to width x height pixels each frame of each bar in sight is
// still on its bar, whole, and usable: not below its own least width, and enabled as the bar is
// (the commands beyond it may go to the "»" menu); an address cut by its frame shows its first
// letter.
inline void CheckEveryTabKeepsItsFrames(TDatabaseMainWindow* window, int width, int height) {
    int frames = 0;
    ForEveryTabAt(window, width, height, [&](const QString& tab) {
        for (const QToolBar* bar : BarsInSight(window))
            for (const QWidget* frame : BarFrames(bar)) {
                ++frames;
                const QString what = tab + QStringLiteral(": ") + frame->objectName();
                QVERIFY2(frame->isVisible(), qPrintable(what));
                QVERIFY2(bar->rect().contains(frame->geometry()), qPrintable(what));
                QVERIFY2(frame->width() >= frame->minimumSizeHint().width(), qPrintable(what));
                QVERIFY2(frame->isEnabled() == bar->isEnabled(), qPrintable(what));
                auto* address = frame->findChild<QLineEdit*>(QStringLiteral("edAddress"));
                if (address && !address->text().isEmpty()) {
                    const QRect box = address->contentsRect();
                    QVERIFY2(address->cursorPositionAt(QPoint(box.left() + 1, box.center().y())) == 0,
                             qPrintable(what + QStringLiteral(": ") + address->text()));
                }
            }
    });
    QVERIFY(frames > 0);
}

// Enters every tab of a shown main window of width x height pixels and checks that none makes the
// window wider and that each tool bar in sight, the window's own included, shows all its tools
// within itself (none left to its "»" extension).
inline void CheckEveryTabFitsTheWindow(TDatabaseMainWindow* window, int width, int height) {
    ForEveryTabAt(window, width, height, [&](const QString& tab) {
        QVERIFY2(window->minimumSizeHint().width() <= width, qPrintable(tab));
        QVERIFY2(window->width() == width, qPrintable(tab));
        for (const QToolBar* bar : BarsInSight(window)) {
            for (QAction* action : bar->actions()) {
                if (!action->isVisible()) continue;
                const QWidget* tool = bar->widgetForAction(action);
                const QString what = tab + QStringLiteral(": ") + (tool ? tool->objectName() : action->text());
                QVERIFY2(tool && tool->isVisible(), qPrintable(what));
                QVERIFY2(bar->rect().contains(tool->geometry()), qPrintable(what));
            }
            // With room for everything no frame gives up any of the width it asks for.
            for (const QWidget* frame : BarFrames(bar)) {
                QVERIFY2(frame->width() >= frame->property("toolBarFrameWidth").toInt(),
                         qPrintable(tab + frame->objectName()));
            }
        }
    });
}

// The tool buttons of the window's own bar and of its current sheet's bars, each as
// "sheet: name on|off", marked when the item the bar's "»" menu offers for it is not enabled as
// the button itself is.
inline QStringList ToolButtonStates(const TDatabaseMainWindow* window) {
    const QString sheet =
        window->PageControl->tabText(window->PageControl->currentIndex()) + QStringLiteral(": ");
    QList<QToolBar*> bars = window->PageControl->currentWidget()->findChildren<QToolBar*>();
    bars.prepend(window->ToolBar);
    QStringList states;
    for (const QToolBar* bar : bars)
        for (QAction* action : bar->actions()) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            if (!button) continue;
            QString state = sheet + button->objectName() +
                            (button->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
            const auto* own = qobject_cast<QWidgetAction*>(action);
            const bool offeredInMenu = own && own->defaultWidget() != button && action->isVisible();
            if (offeredInMenu && action->isEnabled() != button->isEnabledTo(bar))
                state += QStringLiteral(" (item differs)");
            states << state;
        }
    return states;
}

// The tool buttons a sheet must offer enabled: the sheet's tab text and its buttons' names.
struct SheetTools {
    QString sheet;
    QStringList enabled;
};

// Of the named buttons, those that the window's own bar and its current sheet's bars do not offer
// enabled (with an item of the "»" menu enabled as the button is), each as ToolButtonStates gives
// it, or marked as missing.
inline QStringList ToolsNotOffered(const TDatabaseMainWindow* window, const QStringList& names) {
    const QString sheet =
        window->PageControl->tabText(window->PageControl->currentIndex()) + QStringLiteral(": ");
    const QStringList states = ToolButtonStates(window);
    QStringList notOffered;
    for (const QString& name : names) {
        const QString button = sheet + name + u' ';
        const auto state = std::find_if(states.begin(), states.end(),
                                        [&](const QString& s) { return s.startsWith(button); });
        if (state == states.end())
            notOffered << button + QStringLiteral("missing");
        else if (*state != button + QStringLiteral("on"))
            notOffered << *state;
    }
    return notOffered;
}

// On every sheet, after the real start-up and opening: the buttons the table names for the sheet,
// and `windowTools` of the window's own bar, are enabled. The window is then disabled and enabled
// again as an opening does (through its idle routine) and as a long run does (BusyScope), with
// idle passes meanwhile: the same buttons are enabled again, and every button, and its "»" item,
// ends as it began. Every sheet is looked at; the faults of all of them are reported together.
inline void CheckToolsOutliveADisabledWindow(TDatabaseMainWindow* window, const QStringList& windowTools,
                                             const QList<SheetTools>& table) {
    QStringList faults;
    const auto look = [&](const QString& when, const QStringList& offered, const QStringList& before) {
        for (const QString& tool : ToolsNotOffered(window, offered))
            faults << when + QStringLiteral(", not offered: ") + tool;
        const QStringList now = ToolButtonStates(window);
        for (const QString& state : now)
            if (!before.isEmpty() && !before.contains(state))
                faults << when + QStringLiteral(", changed: ") + state;
    };
    for (int i = 0; i < window->PageControl->count(); ++i) {
        window->PageControl->setCurrentIndex(i);
        window->IdleUpdate();
        const QString tab = window->PageControl->tabText(i);
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const SheetTools& tools) { return tools.sheet == tab; });
        if (row == table.end()) {
            faults << tab + QStringLiteral(": a sheet the table leaves out");
            continue;
        }
        const QStringList offered = windowTools + row->enabled;
        look(QStringLiteral("after the opening"), offered, {});
        const QStringList before = ToolButtonStates(window);
        window->WindowEnabled = false;
        window->IdleUpdate();
        if (window->centralWidget()->isEnabled())
            faults << tab + QStringLiteral(": the window stayed enabled");
        window->WindowEnabled = true;
        window->IdleUpdate();
        look(QStringLiteral("after the window was disabled"), offered, before);
        {
            BusyScope busy(window, nullptr, nullptr);
            window->IdleUpdate();
        }
        window->IdleUpdate();
        look(QStringLiteral("after a long run"), offered, before);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
}

// The cells of a column of sheet 1 of the workbook at path (read by the program's own reader), as
// the sheet shows them: those below the first row that holds a cell `title`, in the column of that
// cell; empty when no row holds it.
inline QStringList WorkbookColumn(const QString& path, const QString& title) {
    const auto sheet = excel::SheetReader::Open(path);
    excel::SheetRow row;
    QStringList cells;
    int column = -1;
    while (sheet->NextRow(row)) {
        if (column >= 0) {
            cells << (column < int(row.cells.size()) ? row.cells[std::size_t(column)].text : QString());
            continue;
        }
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            if (row.cells[i].text == title) column = int(i);
    }
    return cells;
}

// What clicking a button brought up: the class of each modal dialog (rejected as soon as it
// shows) and of each window it showed beside the main one (hidden again), in order.
inline QStringList WhatClickingShows(QAbstractButton* button) {
    QStringList shown;
    QList<QWidget*> visibleBefore;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) visibleBefore << w;
    {
        ModalDriver<QDialog> driver([&](QDialog* dialog, int) {
            shown << QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        });
        button->click();
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !visibleBefore.contains(w)) {
            shown << QString::fromLatin1(w->metaObject()->className());
            w->hide();
        }
    return shown;
}

// The lock of a tab's number column, clicked twice: it fixes the column beside the row marks and
// lets it go again, whichever state it starts in.
inline void CheckNumberLockFixesTheColumn(QToolButton* lock, const TVantDBGrid* grid) {
    QVERIFY(lock->isEnabled());
    const bool locked = lock->isChecked();
    lock->click();
    QCOMPARE(grid->GetFixedCols(), locked ? 1 : 2);
    lock->click();
    QCOMPARE(grid->GetFixedCols(), locked ? 2 : 1);
}
