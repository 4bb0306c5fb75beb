#pragma once

#include "common/dialogs/DatabaseModule.h"

// The program's settings key (recent databases, the last user name) and the name its settings
// file takes outside Windows.
inline constexpr const char* kProgramSettingsKey = "SOFTWARE\\Stavora 1.0";
inline constexpr const char* kProgramSettingsName = "Stavora";

// The building program's databases: settings, extension and the file dialogs' filter.
TDatabaseProfile BuildingDatabaseProfile();

// The building program's holder of the project database connection. It opens nothing when it is
// created.
class Tdm : public TDatabaseModule {
    Q_OBJECT
public:
    explicit Tdm(QObject* owner = nullptr);
    ~Tdm() override;

    // The one-row project settings (region code, accounts), opened with the database.
    db::TDataSet* adtProjectData = nullptr;
};

extern Tdm* dm;
