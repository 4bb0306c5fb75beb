#pragma once

#include <QUrl>

#include <functional>

// Opening an address in the user's browser, behind one replaceable handler so that tests can see
// what would open and script whether it could.

// Opens the address; false when no browser could be started for it.
using UrlOpenerHandler = std::function<bool(const QUrl& url)>;

// Replaces the opener; an empty handler restores the platform's. Returns the previous one.
UrlOpenerHandler SetUrlOpenerHandler(UrlOpenerHandler handler);

// Always called in the GUI thread.
bool OpenUrlInBrowser(const QUrl& url);
