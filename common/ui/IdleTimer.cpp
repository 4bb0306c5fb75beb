/*
 * Ties a repeating timer to its owner, and drains the calling thread's event queue on request.
 */
#include "common/ui/IdleTimer.h"

#include <QCoreApplication>
#include <QTimer>

QTimer* StartIdleTimer(QObject* owner, std::function<void()> routine, int intervalMs) {
    auto* timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(routine));
    timer->start();
    return timer;
}

void PumpMessages() {
    // Handlers run inside this call, so the caller's state may have changed when it returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
