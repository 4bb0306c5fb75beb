#pragma once

#include "land/ParcelsQuery.h"

#include <QString>
#include <QVariantList>

// The tax potential of plots summed per municipality, per settlement and per use kind, as the
// municipalities, settlements and tax rates tabs show it. A plot enters the sums through the rate row of its use kind in its
// settlement's municipality, under the chosen address and of the chosen category; its levy is
// computed as on the plots tab (cost rounded to LenCost, rate to LenRate, levy to LenSbor), so the
// tabs add up to the same total. A plot that pays no tax, or is left out by name, adds 0 to the
// levies and still its area and specific costs. The minimum, average and maximum specific costs
// leave out the plots without a specific cost of their own (NominalPlotSql), and the average is
// weighted by the area of the plots they take in. Sums without any plot are empty.

struct TaxQueryOptions {
    bool viewMode = false; // false: the rows without sums (1E-6 in every value column)
    // The project's decimals and the settings' exclusions.
    int lenSCCost = 4;
    int lenCost = 4;
    int lenRate = 2;
    int lenSbor = 0;
    bool noEdZem = false;
    bool noObosUch = false;
    int categoryId = -1; // above 0: only plots of this category
    QString kladr;       // the address chosen; empty or the region: everything
    int moId = -1;       // the rates tab's municipality, above 0 when one is chosen
};

// The parameters ?1 to ?8 of a levy: LenSCCost, LenCost, LenRate, LenSbor, the two excluded name
// prefixes and whether each is excluded.
QVariantList TaxParams(int lenSCCost, int lenCost, int lenRate, int lenSbor, bool noEdZem, bool noObosUch);
// True for a plot that pays its levy (?5 to ?8 of TaxParams).
QString TaxedPlotSql();
// The levy of a plot of the given cost and rate expressions, or `otherwise` when it pays none.
QString LevySql(const QString& cost, const QString& rate, const QString& otherwise);
// True for a plot of segment 16 (streets and squares, reserve land, water withdrawn from
// circulation): such land has no market value of its own. It counts at a cost of 1 in the levies,
// shows a specific cost of 0 on the plots tab and enters no minimum, average or maximum specific
// cost (nor the area those averages are weighted by). The plot's VRIsID is a column of Parcels.
QString NominalPlotSql();
// A cost or specific cost of a plot as every tab counts it: the stored `value`, or `nominal` for a
// plot of NominalPlotSql whatever is stored. `value` is an expression over Parcels.
QString CountedPlotValueSql(const QString& value, const QString& nominal);

// The municipalities: in view mode one row per municipality and district of its settlements under
// the address (each row with the municipality's full sums), and every municipality without
// settlements; in edit mode each of those municipalities once. Columns as adsMOs.
SqlText BuildMOsQuery(const TaxQueryOptions& options);
// The settlements under the address, each with the sums of its plots. Columns as adsPosels.
SqlText BuildPoselsQuery(const TaxQueryOptions& options);
// The use kinds of the category (segment 0, the category itself, left out), in segment order.
// With a municipality: its rate rows, and outside edit mode the sums of its plots of each kind.
// Without a municipality but with an address: every use kind with the sums of the plots under
// the address, each at its own municipality's rates, and no rates. Otherwise no row. Columns as
// adsRates.
SqlText BuildRatesQuery(const TaxQueryOptions& options);
