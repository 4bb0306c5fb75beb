#pragma once

#include "common/ui/Worker.h"

#include <QString>

// The worker that fills the plots' InnerNames and InnerDests from a building database: for every
// plot whose InnerCadastralNos lists the cadastral numbers of the buildings on it, the names and
// purposes of those buildings (Buildings.BuildingName and Assignation of the building file), in
// the order of the list. It reads the building file read-only and writes the plots through its own
// connection, committing in batches and at every stop.
class TLoadOKS : public Worker {
    Q_OBJECT
public:
    explicit TLoadOKS(Pass pass, QObject* owner = nullptr);

    // Set before the start: the building database to read.
    QString BuildingsFile;

    // Plots written between two commits.
    static constexpr int kBatchRows = 10000;

protected:
    void Execute() override;
};

