#include "common/db/Engine.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace db {

namespace {

std::atomic<bool> setUp{false};

std::vector<EngineSetting> ApplySettings() {
    std::vector<EngineSetting> record;
    // No count of the memory in use: it takes a lock every connection shares on each allocation.
    record.push_back({"SQLITE_CONFIG_MEMSTATUS", sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0)});
    // After the settings, so that nothing can change them later on.
    record.push_back({"sqlite3_initialize", sqlite3_initialize()});
    for (const EngineSetting& setting : record)
        if (setting.rc != SQLITE_OK)
            qCritical("The database engine refused %s: %s (%d)", setting.name, sqlite3_errstr(setting.rc),
                      setting.rc);
    setUp = true;
    return record;
}

} // namespace

const std::vector<EngineSetting>& SetUpEngine() {
    static const std::vector<EngineSetting> record = ApplySettings();
    return record;
}

bool EngineSetUpTaken() {
    if (!setUp) return false;
    const std::vector<EngineSetting>& record = SetUpEngine();
    return std::all_of(record.begin(), record.end(),
                       [](const EngineSetting& setting) { return setting.rc == SQLITE_OK; });
}

} // namespace db
