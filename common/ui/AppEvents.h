#pragma once

#include <QEvent>
#include <QString>

// Event types the programs post to their own forms and dialogs.
// The values sit at the bottom of the user range; QEvent::registerEventType() without a
// hint hands out types from the top, so nothing else can be given these numbers.
inline constexpr QEvent::Type WM_THREAD_DONE = static_cast<QEvent::Type>(QEvent::User + 1);
inline constexpr QEvent::Type WM_TAB_RELOAD = static_cast<QEvent::Type>(QEvent::User + 2);
inline constexpr QEvent::Type WM_TAB_APPEND = static_cast<QEvent::Type>(QEvent::User + 3);
inline constexpr QEvent::Type WM_TAB_EDIT = static_cast<QEvent::Type>(QEvent::User + 4);
inline constexpr QEvent::Type WM_COMPACT_ERROR = static_cast<QEvent::Type>(QEvent::User + 5);

// Claims the five types in Qt's registry; runs once, later calls do nothing.
// AppEvent's constructor calls it, so a program that posts them need not.
void RegisterAppEvents();

// An event of one of the types above; a failing worker puts its message in ErrorText.
class AppEvent : public QEvent {
public:
    explicit AppEvent(QEvent::Type type, QString errorText = QString());

    const QString& ErrorText() const { return m_errorText; }

private:
    QString m_errorText;
};

// Posts an AppEvent to `receiver` (may be null: then nothing happens). Safe from any thread.
void PostAppEvent(QObject* receiver, QEvent::Type type, const QString& errorText = QString());
