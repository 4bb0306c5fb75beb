/*
 * Claims the event numbers in a function-local static, which is initialised once even if several
 * threads construct events together, and posts heap-allocated events that Qt's queue owns and
 * deletes after delivery.
 */
#include "common/ui/AppEvents.h"

#include <QCoreApplication>

void RegisterAppEvents() {
    static const bool registered = [] {
        for (QEvent::Type type :
             {WM_THREAD_DONE, WM_TAB_RELOAD, WM_TAB_APPEND, WM_TAB_EDIT, WM_COMPACT_ERROR})
            QEvent::registerEventType(type);
        return true;
    }();
    (void)registered;
}

AppEvent::AppEvent(QEvent::Type type, QString errorText) : QEvent(type), m_errorText(std::move(errorText)) {
    RegisterAppEvents();
}

void PostAppEvent(QObject* receiver, QEvent::Type type, const QString& errorText) {
    if (receiver) QCoreApplication::postEvent(receiver, new AppEvent(type, errorText));
}
