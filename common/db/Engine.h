#pragma once

#include <vector>

namespace db {

// One setting of the engine and the engine's answer to it.
struct EngineSetting {
    const char* name;
    int rc; // SQLITE_OK when the engine took it
};

// Sets the database engine up for both programs and the benchmarks alike, the first time it is
// called: its settings, then its initialisation. Later calls return the same record.
//
// The engine takes settings only before it is initialised, and nearly any call initialises it
// (registering an extension, opening a connection, its memory functions); a setting given after
// that is refused. So everything of ours that is the first to reach the engine calls this before
// anything else: Connection::open and RegisterTaxSums. A refused setting is reported on the
// error output and kept in the record, where the tests of both programs' start-up look for it.
const std::vector<EngineSetting>& SetUpEngine();

// Whether SetUpEngine has run and the engine took every one of its steps.
bool EngineSetUpTaken();

} // namespace db
