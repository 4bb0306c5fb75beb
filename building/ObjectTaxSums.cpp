#include "building/ObjectTaxSums.h"

#include "common/db/TaxSums.h"

namespace {

const db::TaxSumsSource& objectTaxSums() {
    static const db::TaxSumsSource source{
        "ObjectTaxSums",
        "KLADR TEXT, VRIsNo INTEGER",
        "CountBuildings",
        {"LenSCCost", "LenCost", "LenSbor"},
        // The unary + keeps the group index out: the table is read in its stored order. Every
        // object has specific costs of its own.
        QStringLiteral("SELECT KLADR, VRIsNo, Payer <> 0, 1, Area, SCCost, NewSCCost, Cost - Deduction * SCCost,"
                       " NewCost - Deduction * NewSCCost, Rate, NewRate FROM Buildings WHERE +VRIsNo > 0"),
        QString(), // every object at its own rates
        true,
        true,
    };
    return source;
}

} // namespace

void RegisterObjectTaxSums() {
    db::RegisterTaxSums(objectTaxSums());
}
