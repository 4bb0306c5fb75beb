#include "land/PlotTaxSums.h"

#include "common/db/TaxSums.h"
#include "land/TaxQuery.h"

namespace {

const db::TaxSumsSource& plotTaxSums() {
    static const db::TaxSumsSource source{
        "PlotTaxSums",
        "PoselsID INTEGER, VRIsID INTEGER",
        "CountParcels",
        {"LenSCCost", "LenCost", "LenRate", "LenSbor", "EdZemPattern", "ObosUchPattern", "NoEdZem", "NoObosUch"},
        // Whether a plot pays, whether it has specific costs of its own, and the costs it counts
        // with, are the plots tab's own rules, with the exclusions' patterns and switches as ?5 to
        // ?8.
        QStringLiteral("SELECT PoselsID, VRIsID, IIF(") + TaxedPlotSql() + QStringLiteral(", 1, 0), IIF(") +
            NominalPlotSql() + QStringLiteral(", 0, 1), Area, Parcels.SCCost, Parcels.NewSCCost, ") +
            CountedPlotValueSql(QStringLiteral("Parcels.Cost"), QStringLiteral("1.")) + QStringLiteral(", ") +
            CountedPlotValueSql(QStringLiteral("Parcels.NewCost"), QStringLiteral("1.")) +
            QStringLiteral(" FROM Parcels WHERE PoselsID IS NOT NULL AND VRIsID IS NOT NULL"),
        // Every settlement and use kind that has a rate row of the settlement's municipality, at
        // the rates rounded once.
        QStringLiteral("SELECT Posels.ID, Rates.VRIsID, ROUND(Rates.Rate, ?3), ROUND(Rates.NewRate, ?3)"
                       " FROM Posels JOIN Rates ON Rates.MOsID = Posels.MOsID WHERE Rates.VRIsID IS NOT NULL"),
        false,
        false,
    };
    return source;
}

} // namespace

void RegisterPlotTaxSums() {
    db::RegisterTaxSums(plotTaxSums());
}
