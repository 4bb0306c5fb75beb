#pragma once

// What the benchmarks of both programs' tabs share to start a program: its objects offscreen over
// a generated region's database, as after a login.

#include "common/ui/formProgress.h"

#include <QString>

#include <functional>

class QDir;
class TDatabaseMainWindow;
class TDatabaseModule;

namespace bench {

// One program's part of the start.
struct ProgramStart {
    // Makes the program's data module and main window (their globals set); the settings file is
    // in place by then, since the module reads it at creation.
    std::function<std::pair<TDatabaseModule*, TDatabaseMainWindow*>()> create;
    TfrmProgress::ButtonCaption progressButton = TfrmProgress::ButtonCaption::Cancel;
    // Runs once the database is open (may be empty).
    std::function<void()> opened;
};

// The data module, the main window (1400 x 900, shown offscreen), the region tree and the progress
// dialog over the project database at path, with the settings file in folder; createTabs makes the
// tabs the benchmark measures before the database is opened. False when the database does not open.
bool StartProgram(const ProgramStart& program, const QString& path, const QDir& folder,
                  const std::function<void()>& createTabs);

} // namespace bench
