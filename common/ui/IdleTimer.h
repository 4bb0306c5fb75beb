#pragma once

#include <functional>

class QObject;
class QTimer;

// How often the idle routine of a window runs.
inline constexpr int kIdleIntervalMs = 150;

// Runs `routine` every `intervalMs` in the owner's thread while the event loop turns: the
// programs' idle routines (button states, the status bar) hang on it. The timer is a child of
// `owner` and stops with it. Counters such as "every 100th pass" count calls of the routine.
QTimer* StartIdleTimer(QObject* owner, std::function<void()> routine, int intervalMs = kIdleIntervalMs);

// Handles every event waiting in the calling thread's queue and returns: long loops of the GUI
// thread call it so that windows repaint and a stop button can be pressed.
void PumpMessages();
