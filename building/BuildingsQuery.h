#pragma once

#include <QString>
#include <QVariantList>

// The query of the objects tab: every stored column of Buildings and, per object, its tax
// potential under the current and the planned cost, the change in roubles and the ratio of the
// planned to the current cost, computed by the database without rounding.
struct BuildingsQueryOptions {
    // The territory: the objects whose settlement code lies under this KLADR code; the whole
    // region (a mask of up to three characters) or no code is not narrowed.
    QString kladr;
    // The user's condition with '?' parameters, on the columns the grid shows (the computed ones
    // included); it stays one bracketed term beside the territory.
    QString filterText;
    QVariantList filterParams;
};

struct BuildingsQuery {
    QString sql;
    QVariantList params;
};

BuildingsQuery BuildBuildingsQuery(const BuildingsQueryOptions& options);

// The levy of an object in SQL over the given cost, specific cost and rate expressions (and the
// object's Payer and Deduction): the taxed cost Cost - Deduction x SCCost times Rate / 100 when
// the object pays and that cost is above 0, else 0.
QString ObjectLevySql(const QString& cost, const QString& scCost, const QString& rate);
