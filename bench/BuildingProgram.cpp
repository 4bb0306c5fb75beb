/*
 * Starts the building program for a benchmark by handing StartProgram a factory that fills the
 * globals dm and WndMain, the Stop caption for the progress dialog and an empty last callback.
 */
#include "bench/BuildingProgram.h"

#include "bench/ProgramStart.h"
#include "building/DataMode.h"
#include "building/WindowMain.h"

namespace bench {

bool StartBuildingProgram(const QString& path, const QDir& folder, const std::function<void()>& createTabs) {
    const ProgramStart building{[] {
                                    dm = new Tdm;
                                    WndMain = new TWndMain;
                                    return std::pair<TDatabaseModule*, TDatabaseMainWindow*>(dm, WndMain);
                                },
                                TfrmProgress::ButtonCaption::Stop, {}};
    return StartProgram(building, path, folder, createTabs);
}

} // namespace bench
