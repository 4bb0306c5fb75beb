#pragma once

#include "common/dialogs/DatabaseModule.h"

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
