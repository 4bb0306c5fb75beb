#pragma once

#include "common/db/SystemMemory.h"

#include <QtGlobal>
#include <cstddef>
#include <vector>

namespace db {

// Puts the keys of a query's rows in the order of one of its columns, the way a keyed TDataSet
// sorts: nulls first in ascending order (last in descending), texts compared as the RU_NOCASE
// collation compares them, numbers by value, and rows with equal values in the order they were
// added, in both directions.
//
// The values are held compactly for the time of one sort (numbers in one array, texts packed in
// large blocks) in system memory, so that sorting a region's million rows makes no object per
// row and leaves the process no larger once it is done.
class KeySorter {
public:
    enum class Values { Numbers, Texts };

    // expectedRows sizes the buffers at once (0 when unknown; they grow as needed).
    explicit KeySorter(Values values, std::size_t expectedRows = 0);

    void addNull(qint64 key);
    void addNumber(qint64 key, double value);                      // Values::Numbers only
    void addText(qint64 key, const char* utf8, std::size_t bytes); // Values::Texts only
    std::size_t size() const { return m_keys.size(); }

    // Replaces the contents of out with the keys in sort order and releases the buffers.
    void takeSortedKeys(bool ascending, std::vector<qint64>& out);

private:
    template <typename T> using Buffer = std::vector<T, SystemAllocator<T>>;
    struct NumberEntry {
        double value; // NaN stands for null: SQLite stores no NaN (it keeps NULL instead)
        quint32 row;
    };
    struct TextEntry {
        const char* text; // nullptr for null
        quint32 bytes;
        quint32 row;
    };

    const char* storeText(const char* utf8, std::size_t bytes);
    quint32 nextRow() const;
    template <typename Entry, typename Compare>
    void sortEntries(Buffer<Entry>& entries, bool ascending, Compare compare, std::vector<qint64>& out);

    Values m_values;
    Buffer<qint64> m_keys; // in the order they were added
    Buffer<NumberEntry> m_numbers;
    Buffer<TextEntry> m_texts;
    std::vector<Buffer<char>> m_blocks; // text bytes; a block never moves once made
};

} // namespace db
