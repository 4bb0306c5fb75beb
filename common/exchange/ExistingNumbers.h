#pragma once

#include "common/core/CadastralNo.h"

#include <QString>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

// The rows of a table that an import may update, by their normalised cadastral number: number ->
// row id. Read once per import run and extended with every inserted row, so that an object found
// twice in a run is inserted by the first and updated by the second, without a query per object.
// A stored number that is not in its normal form "%02d:%02d:%07d:%04d" is never the normal form of
// an object, so it is not listed.
//
// A valuation list updates the rows not exported (Read, keyed by the number alone); a workbook
// matches its rows on the number and the day of DateSaveXML (ReadByDay, day 0 for a row without
// a date).
//
// An import of a region looks up and adds a million numbers, nearly all of them new: the entries
// lie in one open-addressed table, so that a number not listed costs one probe of memory and
// listing it next touches the same place again.
class TExistingNumbers {
public:
    // A row counts as exported when its DateSaveXML is set and, truncated to whole days, not
    // below firstExportDay; the default counts every set date.
    static TExistingNumbers Read(db::Connection& connection, const QString& table,
                                 double firstExportDay = -std::numeric_limits<double>::infinity());

    // The day a stored DateSaveXML (none: no date) is listed under; none leaves the row out.
    using StoredDay = std::optional<int> (*)(const std::optional<double>& date);
    // Every row by its number and the day of its DateSaveXML, the first row (by ID) of a key kept.
    static TExistingNumbers ReadByDay(db::Connection& connection, const QString& table, StoredDay dayOf);

    std::optional<qint64> Find(const CadastralNumber& number, int day = 0) const;
    // Starts loading where Find and Add will look for the number, so that a caller that knows
    // its next number while it still works on the one before need not wait for the memory: in a
    // table of a million numbers nearly every look-up misses the processor's caches.
    void Prefetch(const CadastralNumber& number, int day = 0) const;
    // A number (and day) already listed keeps its first row: false then.
    bool Add(const CadastralNumber& number, qint64 id) { return Add(number, 0, id); }
    bool Add(const CadastralNumber& number, int day, qint64 id);
    void Remove(const CadastralNumber& number, int day = 0);
    // Makes room for `count` numbers in all, so that a large import does not copy the table as
    // it grows (an estimate beyond any region's size is taken as that size).
    void Reserve(qint64 count);
    int Count() const { return int(m_count); }

private:
    struct Slot {
        quint64 number = 0;
        qint64 id = 0;
        qint32 day = 0;
        bool used = false;
    };

    // The slot where the key's search starts.
    std::size_t Home(quint64 number, int day) const;
    // The slot of the key, or the free slot where it would go.
    std::size_t Place(quint64 number, int day) const;
    void Grow() { Rehash(std::max(kFirstSlots, m_slots.size() * 2)); }
    void Rehash(std::size_t size);

    static constexpr std::size_t kFirstSlots = 1024;

    std::vector<Slot> m_slots; // a power of two of them, at most half used; empty until the first Add
    std::size_t m_count = 0;
};

// A run's list of numbers, dropped when marked stale: when a file's rows are rolled back, the ids
// listed for them may be given to other rows, so the run's next file reads the list anew.
struct TDropListWhenStale {
    std::unique_ptr<TExistingNumbers>& list;
    bool stale = false;
    ~TDropListWhenStale() {
        if (stale) list.reset();
    }
};
