#pragma once

#include "common/db/SqlText.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The query of the land plots tab: every plot joined with its settlement, municipality, use kind,
// rate and land user. In edit mode the cost columns carry the stored values and the computed
// columns are 1E-6; in view mode the query computes, for every plot, its specific costs, costs,
// rates and tax potentials rounded to the project's decimals, and their changes.
struct ParcelsQueryOptions {
    bool viewMode = false;
    // The project's decimals (ProjectData LenSCCost, LenCost, LenRate, LenSbor).
    int lenSCCost = 4;
    int lenCost = 4;
    int lenRate = 2;
    int lenSbor = 0;
    // Leave plots named "Единое..." / "Обособленный..." out of the tax potential.
    bool noEdZem = false;
    bool noObosUch = false;
    // Narrowing: a category above 0, a land user above 0, a KLADR code (the objects under it;
    // the whole region, a mask of up to three characters, is not narrowed).
    int categoryId = -1;
    int zorId = -1;
    QString kladr;
    // A user condition on the query's tables with '?' parameters; it stays one bracketed term.
    QString filterText;
    QVariantList filterParams;
};


SqlText BuildParcelsQuery(const ParcelsQueryOptions& options);

// Adds the condition that the settlement's code (Posels.KLADR) lies under the KLADR code, in the
// form its index serves ('?' parameters appended to params); nothing for the whole region (an
// empty code or the region alone).
void AddSettlementAddressCondition(const QString& kladr, QStringList& where, QVariantList& params);
