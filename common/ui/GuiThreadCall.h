#pragma once

#include <functional>

// Runs `fn` in the GUI thread and waits until it has returned. Called in the GUI thread (or
// before an application object exists) it simply runs `fn`.
// From another thread the call is queued to the GUI thread's event loop. While `fn` has not
// started, the waiting thread keeps an eye on its own interruption request: when the thread is
// asked to stop (QThread::requestInterruption) the call is withdrawn and the result is false, so
// a GUI thread that waits for the worker to end can never deadlock against it.
// An exception thrown by `fn` is rethrown in the calling thread. Returns true when `fn` ran.
bool CallInGuiThread(const std::function<void()>& fn);

// True when the calling thread is the application's GUI thread (or there is no application).
bool InGuiThread();
