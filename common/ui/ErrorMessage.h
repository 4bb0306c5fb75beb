#pragma once

#include "common/db/SqlError.h"

#include <QString>

#include <exception>
#include <utility>

// The one way a failure reaches the user. A database error is told by the cause the user can act
// on (the file is busy, the disk is full, the file or its folder is read-only, the file is not a
// project database or is damaged, a value breaks a rule of the table, nobody is logged in yet or
// the account may only view the project), in Russian, with the engine's own text as the detail; a
// thread the system would not start (ThreadStartError) is told the same way, the system's text as
// the detail; a file that could not be written (FileWriteError) leads with the words of a full
// disk where that was the cause; a failure of our own layers (its message is already written for
// the user) and any other exception by their own text.

// The text of a message box: the cause, then the detail on a line of its own.
QString ErrorText(const std::exception& e);
// The same failure on one line, for a protocol.
QString ErrorLine(const std::exception& e);
// For `catch (...)`: the exception in flight, also one that is no std::exception.
QString ErrorText(const std::exception_ptr& error);
QString ErrorLine(const std::exception_ptr& error);

// Whether the failure is a full disk: under a database (SQLITE_FULL) or of a file written.
bool IsDiskFull(const std::exception& e);

// The cause, in Russian, of an SQLite result code (extended or primary); empty for a code a user
// cannot act on or for 0, the data layer's own refusals.
QString SqlCauseText(int code);

// Shows ErrorText as an error box (AppMessageBox, flags 16).
void ShowError(const std::exception& e);
void ShowError(const std::exception_ptr& error);
// The failure of a command that had written part of its work before it: ErrorText, then what stayed
// written (`kept`, a sentence of the command's own, such as "Удалено 2 населенных пункта."), or
// ErrorText alone when `kept` is empty.
void ShowError(const std::exception& e, const QString& kept);

// Runs one step of a user command; a database error it raises is shown through `show` (ShowError
// unless given) and ends the step. True when the step ran through, so that the caller goes on
// only then.
template <typename Step, typename Show> bool RunShowingError(Step&& step, Show&& show) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const db::SqlError& e) {
        std::forward<Show>(show)(e);
        return false;
    }
}
template <typename Step> bool RunShowingError(Step&& step) {
    return RunShowingError(std::forward<Step>(step), [](const db::SqlError& e) { ShowError(e); });
}
