#pragma once

#include <QString>

// A synthetic region of any size for benchmarks: municipalities, settlements with 13-digit
// KLADR codes, rates of every municipality and use kind, N plots with costs and areas, and a
// valuation list of N plots. The same seed gives the same region.
namespace bench {

struct RegionParameters {
    QString region = QStringLiteral("09"); // two-digit region code
    qint64 plots = 1000;
    int municipalities = 20;
    int settlementsPerMunicipality = 15;
    quint32 seed = 20240601;
};

struct GeneratedRegion {
    int municipalities = 0;
    int settlements = 0;
    int rates = 0;
    qint64 plots = 0;
};

// Settlement s (0-based) of municipality m (0-based): region, district m + 1, city "000",
// locality s + 1, actuality "00".
QString SettlementCode(const RegionParameters& params, int municipality, int settlement);

// Normalised cadastral number of plot i (0-based), "%02d:%02d:%07d:%04d".
QString PlotCadastralNo(const RegionParameters& params, qint64 plot);

// Writes a land project database at path (a copy of the land template filled with the region),
// in one transaction with prepared inserts. Throws db::SqlError on failure.
GeneratedRegion GenerateLandDatabase(const QString& path, const RegionParameters& params);

// Writes a valuation list of params.plots plots (root "ListForRating", version "04", "ListInfo",
// "Objects/Parcels/Parcel") to path, UTF-8. Returns false when the file cannot be written.
bool WriteValuationList(const QString& path, const RegionParameters& params);

// Writes a building project database at path (a copy of the building template) with the
// region's municipalities, their settlements and rates, and no objects. Throws db::SqlError.
GeneratedRegion GenerateBuildingDatabase(const QString& path, const RegionParameters& params);

// Adds params.plots objects to the building project at path: rooms, flats, houses and other kinds
// in turn (the dwellings with the deduction areas 10, 20 and 50 m2), functional groups 1 to 10 a
// tenth each, costs, rates already spread and every seventh object no payer. One transaction.
void AddBuildingObjects(const QString& path, const RegionParameters& params);

// Normalised cadastral number of object i (0-based) of a list of objects.
QString ObjectCadastralNo(const RegionParameters& params, qint64 object);

// Writes a workbook of params.plots plot rows under one header row, 20 columns as an office user
// fills them for the plots import (cadastral number, name, use, right, segment, category,
// KLADR code, area, costs, payer, note, dates, document), with shared strings as an office suite
// writes them. Returns false when the file cannot be written.
bool WritePlotsWorkbook(const QString& path, const RegionParameters& params);

} // namespace bench
