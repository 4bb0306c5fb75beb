#include "common/ui/ErrorMessage.h"

#include "common/core/FileWriteError.h"
#include "common/core/ThreadStarter.h"
#include "common/db/SqlError.h"
#include "common/ui/AppMessageBox.h"

#include <sqlite3.h>

#include <array>

namespace {

// The causes of database failures, by result code. An extended code names its own case; every
// other code of its kind takes the primary code's words. Busy and locked are one case for the
// user: somebody else holds the file, and trying later helps.
struct Cause {
    int code;
    const char* text;
};

constexpr const char* kBusy =
    "База данных занята другой программой или другим пользователем. Повторите действие позже";
constexpr const char* kDamaged = "Файл не является базой данных программы или поврежден";
constexpr const char* kDuplicate = "Значение нарушает правило таблицы: такое значение уже есть";

constexpr std::array kCauses{
    Cause{SQLITE_BUSY, kBusy},
    Cause{SQLITE_LOCKED, kBusy},
    Cause{SQLITE_FULL, "Недостаточно места на диске"},
    Cause{SQLITE_READONLY_DIRECTORY, "Папка базы данных доступна только для чтения: в ней нельзя "
                                     "создать служебные файлы базы данных"},
    Cause{SQLITE_READONLY, "Файл базы данных или его папка доступны только для чтения"},
    Cause{SQLITE_CANTOPEN, "Не удается открыть файл базы данных: файл не найден или нет доступа "
                           "к нему или к его папке"},
    Cause{SQLITE_NOTADB, kDamaged},
    Cause{SQLITE_CORRUPT, kDamaged},
    Cause{SQLITE_IOERR, "Ошибка чтения или записи файла базы данных: диск или сетевая папка "
                        "недоступны"},
    Cause{SQLITE_CONSTRAINT_NOTNULL, "Значение нарушает правило таблицы: поле должно быть заполнено"},
    Cause{SQLITE_CONSTRAINT_UNIQUE, kDuplicate},
    Cause{SQLITE_CONSTRAINT_PRIMARYKEY, kDuplicate},
    Cause{SQLITE_CONSTRAINT_FOREIGNKEY,
          "Значение нарушает правило таблицы: оно не согласовано со связанной таблицей"},
    Cause{SQLITE_CONSTRAINT, "Значение нарушает правило таблицы"},
};

// A write the program kept out of a project whose file may be written, by why it did.
constexpr const char* RefusalCause(db::WriteRefusal refusal) {
    switch (refusal) {
    case db::WriteRefusal::NobodyLoggedIn:
        return "Запись в проект невозможна: вход в программу еще не выполнен";
    case db::WriteRefusal::ViewingAccount:
        return "Запись в проект невозможна: пользователь с ограниченными правами может только "
               "просматривать проект";
    case db::WriteRefusal::None:
        break;
    }
    return nullptr;
}

// Words for an SQLite failure that is none of the causes above (a fault of the program rather
// than of the file).
constexpr const char* kOtherDatabaseError = "Ошибка базы данных";
constexpr const char* kUnknownError = "Непредвиденная ошибка.";
// A thread the system would not start (no more threads, or no memory for one).
constexpr const char* kThreadNotStarted = "Не удалось запустить поток обработки данных";

const char* FindCause(int code) {
    for (const Cause& cause : kCauses)
        if (cause.code == code) return cause.text;
    const int primary = code & 0xff;
    for (const Cause& cause : kCauses)
        if (cause.code == primary) return cause.text;
    return nullptr;
}

// The cause and the detail of a failure; no cause for a refusal already written for the user.
struct Parts {
    QString cause;
    QString detail;
};

Parts PartsOf(const std::exception& e) {
    if (const auto* sql = dynamic_cast<const db::SqlError*>(&e)) {
        if (sql->code() == 0) return {QString(), sql->message()};
        const char* cause = RefusalCause(sql->refusal());
        if (!cause) cause = FindCause(sql->code());
        return {QString::fromUtf8(cause ? cause : kOtherDatabaseError), sql->message()};
    }
    if (const auto* file = dynamic_cast<const FileWriteError*>(&e))
        return {file->diskFull() ? QString::fromUtf8(FindCause(SQLITE_FULL)) : QString(), file->message()};
    if (const auto* thread = dynamic_cast<const ThreadStartError*>(&e))
        return {QString::fromUtf8(kThreadNotStarted), QString::fromLocal8Bit(thread->code().message())};
    return {QString(), QString::fromUtf8(e.what())};
}

template <typename Format>
QString FormatCurrent(const std::exception_ptr& error, Format format) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return format(e);
    } catch (...) {
        return QString::fromUtf8(kUnknownError);
    }
}

} // namespace

bool IsDiskFull(const std::exception& e) {
    if (const auto* sql = dynamic_cast<const db::SqlError*>(&e)) return (sql->code() & 0xff) == SQLITE_FULL;
    if (const auto* file = dynamic_cast<const FileWriteError*>(&e)) return file->diskFull();
    return false;
}

QString SqlCauseText(int code) {
    if (code == 0) return QString();
    const char* cause = FindCause(code);
    return cause ? QString::fromUtf8(cause) : QString();
}

QString ErrorText(const std::exception& e) {
    const Parts parts = PartsOf(e);
    if (parts.cause.isEmpty()) return parts.detail;
    return parts.cause + QStringLiteral(".\n\n") + parts.detail;
}

QString ErrorLine(const std::exception& e) {
    const Parts parts = PartsOf(e);
    if (parts.cause.isEmpty()) return parts.detail;
    return parts.cause + QStringLiteral(" (") + parts.detail + QLatin1Char(')');
}

QString ErrorText(const std::exception_ptr& error) {
    return FormatCurrent(error, [](const std::exception& e) { return ErrorText(e); });
}

QString ErrorLine(const std::exception_ptr& error) {
    return FormatCurrent(error, [](const std::exception& e) { return ErrorLine(e); });
}

void ShowError(const std::exception& e) {
    AppMessageBox(ErrorText(e), AppMsg::Error);
}

void ShowError(const std::exception_ptr& error) {
    AppMessageBox(ErrorText(error), AppMsg::Error);
}

void ShowError(const std::exception& e, const QString& kept) {
    AppMessageBox(kept.isEmpty() ? ErrorText(e) : ErrorText(e) + QStringLiteral("\n\n") + kept, AppMsg::Error);
}
