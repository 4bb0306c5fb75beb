/*
 * Starts the land program for a benchmark by giving StartProgram a factory that fills the globals
 * dm and WndMain, the Cancel caption and a callback that uses dm, so it must follow the factory.
 */
#include "bench/LandProgram.h"

#include "bench/ProgramStart.h"
#include "land/DataMode.h"
#include "land/WndMain.h"

namespace bench {

bool StartLandProgram(const QString& path, const QDir& folder, const std::function<void()>& createTabs) {
    const ProgramStart land{[] {
                                dm = new Tdm;
                                WndMain = new TWndMain;
                                return std::pair<TDatabaseModule*, TDatabaseMainWindow*>(dm, WndMain);
                            },
                            TfrmProgress::ButtonCaption::Cancel, [] { dm->SetDisplayFormats(); }};
    return StartProgram(land, path, folder, createTabs);
}

} // namespace bench
