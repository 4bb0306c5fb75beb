#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opening an address in the user's browser.
//
// Where the system's own call tells whether a browser came up, it is used. Elsewhere an opener
// command hands the address on to the desktop's browser and says only through its exit status
// that it found none; there the command runs as a process and a failure status within a short
// wait counts as a failure to open. The command is replaceable, so that tests can run a
// stand-in for it.

// Called in the GUI thread when no browser could be started for the address.
using UrlOpenFailed = std::function<void()>;

// Starts the browser at the address and returns at once; failed runs later, when the opener
// reports that it could not. Always called in the GUI thread.
void OpenUrlInBrowser(const QUrl& url, UrlOpenFailed failed);

// The command that opens an address given as its one argument; empty where the system's own call
// is used. Returns the previous one.
QString SetBrowserOpenerCommand(const QString& program);
