/*
 * Shows a message with the buttons and sign its numeric flags ask for and returns the code of the
 * chosen button. AppMessageBox hands the call to the GUI thread, where it runs the installed
 * handler or, with none, the Qt box. One table of button sets supplies the buttons, the default
 * answer and the refusal. ScriptedMessageBoxes installs its own handler for its lifetime and then
 * puts back the one it found.
 */
#include "common/ui/AppMessageBox.h"

#include "common/ui/GuiThreadCall.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <mutex>

namespace {

// The button sets of the platform box, by the low four bits of the flags.
struct ButtonSet {
    std::array<int, 3> answers; // in the order shown, 0 = unused
    int refusal;                // the answer of a box nobody could answer
};

// The row number is the button type, so the order is fixed. Flags 36 (0x24) give row 4, Yes and No
// with refusal No, while the 0x20 part selects the question sign in IconOf.
constexpr std::array<ButtonSet, 6> kButtonSets{{
    {{AppMsg::Ok, 0, 0}, AppMsg::Ok},
    {{AppMsg::Ok, AppMsg::Cancel, 0}, AppMsg::Cancel},
    {{AppMsg::Abort, AppMsg::Retry, AppMsg::Ignore}, AppMsg::Abort},
    {{AppMsg::Yes, AppMsg::No, AppMsg::Cancel}, AppMsg::Cancel},
    {{AppMsg::Yes, AppMsg::No, 0}, AppMsg::No},
    {{AppMsg::Retry, AppMsg::Cancel, 0}, AppMsg::Cancel},
}};

const ButtonSet& ButtonsOf(int flags) {
    const auto index = static_cast<size_t>(flags & 0x0F);
    // Types 6 to 15 have no row and get the single OK button.
    return index < kButtonSets.size() ? kButtonSets[index] : kButtonSets[0];
}

QMessageBox::Icon IconOf(int flags) {
    switch (flags & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton ButtonOf(int answer) {
    switch (answer) {
    case AppMsg::Ok:
        return QMessageBox::Ok;
    case AppMsg::Cancel:
        return QMessageBox::Cancel;
    case AppMsg::Abort:
        return QMessageBox::Abort;
    case AppMsg::Retry:
        return QMessageBox::Retry;
    case AppMsg::Ignore:
        return QMessageBox::Ignore;
    case AppMsg::Yes:
        return QMessageBox::Yes;
    case AppMsg::No:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QWidget* MainWindow() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget)) return widget;
    return nullptr;
}

int ShowPlatformBox(const QString& text, int flags) {
    // Without a QApplication no widget can be made, so the text goes to the log and the set's
    // first answer is returned: Yes for a question, not its refusal No.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s", qUtf8Printable(text));
        return DefaultAnswer(flags);
    }
    QMessageBox box(IconOf(flags), QGuiApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                    MainWindow());
    // The text can be selected and copied: a path or an address in it is often what comes next.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    const ButtonSet& set = ButtonsOf(flags);
    // Flags 0x124 give index 1, which makes No the default of a Yes/No box.
    int defaultIndex = (flags >> 8) & 0x0F; // the platform's "second/third button is default"
    for (size_t i = 0; i < set.answers.size() && set.answers[i]; ++i) {
        QPushButton* button = box.addButton(ButtonOf(set.answers[i]));
        if (static_cast<int>(i) == defaultIndex) box.setDefaultButton(button);
    }
    box.exec();
    // Unused zero entries must be skipped: their lookup yields null, which would match a null
    // clicked button and return 0 instead of the refusal.
    for (int answer : set.answers)
        if (answer && box.clickedButton() == box.button(ButtonOf(answer))) return answer;
    return set.refusal; // closed without a button
}

std::mutex handlerMutex;
AppMessageBoxHandler& CurrentHandler() {
    static AppMessageBoxHandler handler;
    return handler;
}

} // namespace

int DefaultAnswer(int flags) {
    return ButtonsOf(flags).answers[0];
}

AppMessageBoxHandler SetAppMessageBoxHandler(AppMessageBoxHandler handler) {
    std::lock_guard lock(handlerMutex);
    // After the swap the parameter holds the replaced handler, which goes back to the caller.
    std::swap(CurrentHandler(), handler);
    return handler;
}

int AppMessageBox(const QString& text, int flags) {
    // Stays the result if the call below returns without having run the lambda.
    int answer = ButtonsOf(flags).refusal;
    CallInGuiThread([&] {
        AppMessageBoxHandler handler;
        {
            // Copied so that the lock is released before the call: a handler may block for long or
            // replace the handler itself, which would deadlock on this mutex.
            std::lock_guard lock(handlerMutex);
            handler = CurrentHandler();
        }
        answer = handler ? handler(text, flags) : ShowPlatformBox(text, flags);
    });
    return answer;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    // The handler captures this object, so the destructor has to remove it. Nested instances must
    // end in reverse order, as each restores the handler it found.
    m_previous = SetAppMessageBoxHandler([this](const QString& text, int flags) {
        m_shown.append({text, flags});
        return m_answers.isEmpty() ? DefaultAnswer(flags) : m_answers.takeFirst();
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    SetAppMessageBoxHandler(std::move(m_previous));
}

QStringList ScriptedMessageBoxes::texts() const {
    QStringList result;
    for (const Shown& shown : m_shown)
        result.append(shown.text);
    return result;
}
