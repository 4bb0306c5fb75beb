#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// Where a program keeps its per-user settings. On Windows that is the registry key under the
// current user that the program has always used (registryKey, e.g. "SOFTWARE\\Pratina 2.1"), so
// that existing settings are found. Elsewhere it is the platform's user settings file named after
// the program (programName; ~/.config/Pratina.conf on Linux), never a file named after a registry
// path.
std::unique_ptr<QSettings> OpenUserSettings(const QString& registryKey, const QString& programName);
