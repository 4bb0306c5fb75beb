#pragma once

#include <QList>
#include <QString>

#include <functional>

// The flags and answers of the message box keep the numbers of the Windows message box API
// (MB_* types, ID* results), so a flag or an answer can be written as its number.
namespace AppMsg {
// Flags: buttons (low four bits) plus a sign.
inline constexpr int YesNo = 4;        // Yes and No, no sign
inline constexpr int Error = 16;       // error sign, OK
inline constexpr int ErrorYesNo = 20;  // error sign, Yes and No
inline constexpr int Question = 36;    // question sign, Yes and No
inline constexpr int Information = 64; // information sign, OK
// Answers: the code of the pressed button.
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace AppMsg

// The one way the programs show a message: owned by the main window (none while it does not
// exist), captioned with the application's display name, the flags taken as the platform's.
// Returns the code of the pressed button. Callable from any thread: from a worker the box is
// shown by the GUI thread while the worker waits; a worker asked to stop meanwhile gets the
// box's last button (No for a question, OK otherwise) without a box being shown.
int AppMessageBox(const QString& text, int flags);

// Shows the message and returns the answer. Always called in the GUI thread.
using AppMessageBoxHandler = std::function<int(const QString& text, int flags)>;

// Replaces the handler behind AppMessageBox; an empty handler restores the real message box.
// Returns the handler that was in place (empty for the real one).
AppMessageBoxHandler SetAppMessageBoxHandler(AppMessageBoxHandler handler);

// The code of the button a box of these flags has focused by default (OK or Yes).
int DefaultAnswer(int flags);

// For tests: while it lives, every message is recorded instead of shown and answered from a
// script (in order), then with DefaultAnswer.
class ScriptedMessageBoxes {
public:
    struct Shown {
        QString text;
        int flags;
    };

    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void Answer(int code) { m_answers.append(code); }
    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;

private:
    QList<int> m_answers;
    QList<Shown> m_shown;
    AppMessageBoxHandler m_previous;
};
