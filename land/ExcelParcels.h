#pragma once

#include "common/core/CadastralNo.h"

#include <QHash>
#include <QPair>

#include <memory>
#include <optional>

class TLoadExcelData;
namespace db {
class Connection;
}

// The plots an Excel import may update: (normalised cadastral number, day of DateSaveXML) ->
// plot ID, the day being the whole day number of the date (0 when there is none, or a date
// before 2 January 1900). Built by the first workbook of a batch and extended with every plot it
// adds, so that a plot added by one workbook is updated by the next.
class TParcelKeys {
public:
    static TParcelKeys Read(db::Connection& connection);

    std::optional<qint64> Find(const CadastralNumber& number, int day) const;
    // A key already listed keeps its first plot.
    bool Add(const CadastralNumber& number, int day, qint64 id);
    void Remove(const CadastralNumber& number, int day);

    // The key's day of a stored or read date (days since 1899-12-30).
    static int DayOf(double days);

private:
    using Key = QPair<quint64, int>;
    QHash<Key, qint64> ids_;
};

// The batch's list; freed by the import dialog after every batch (FreeParcelKeys).
extern std::unique_ptr<TParcelKeys> ParcelKeys;
void FreeParcelKeys();

// Import kind 1: the rows of the sheet update the plot of the same number and day or are added
// as new plots, with their settlement, land user, use kind, area and costs.
void LoadParcelsSheet(TLoadExcelData& worker);
