/*
 * Sorts row keys by a column's values without moving the keys themselves. Each add call appends
 * one compact entry to the number or text array and the key to m_keys, and the entry's row number
 * is the key's index there. takeSortedKeys sorts the entries, reads the keys back through those
 * row numbers and then frees everything, so it comes after all the adds.
 */
#include "common/db/KeySorter.h"

#include "common/db/SqlFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace db {
namespace {

constexpr std::size_t kTextBlockBytes = std::size_t(4) << 20;

// NaN needs its own branch: with plain < and > it would equal every number, and std::sort requires
// a consistent order. Null against 5 gives -1, null against null 0.
int compareNumbers(double x, double y) {
    const bool nullX = std::isnan(x), nullY = std::isnan(y);
    if (nullX || nullY) return nullX == nullY ? 0 : (nullX ? -1 : 1);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// clear() would keep the capacity; swapping with an empty temporary gives the memory back at once.
template <typename T> void release(std::vector<T, SystemAllocator<T>>& buffer) {
    std::vector<T, SystemAllocator<T>>().swap(buffer);
}

} // namespace

KeySorter::KeySorter(Values values, std::size_t expectedRows) : m_values(values) {
    m_keys.reserve(expectedRows);
    if (values == Values::Numbers)
        m_numbers.reserve(expectedRows);
    else
        m_texts.reserve(expectedRows);
}

// Must be called before the key is pushed, as the row is the current length of m_keys. The check
// stops a row number from wrapping in 32 bits.
quint32 KeySorter::nextRow() const {
    if (m_keys.size() >= std::numeric_limits<quint32>::max())
        throw std::length_error("too many rows to sort");
    return quint32(m_keys.size());
}

void KeySorter::addNull(qint64 key) {
    const quint32 row = nextRow();
    if (m_values == Values::Numbers)
        m_numbers.push_back({std::numeric_limits<double>::quiet_NaN(), row});
    else
        m_texts.push_back({nullptr, 0, row});
    m_keys.push_back(key);
}

void KeySorter::addNumber(qint64 key, double value) {
    Q_ASSERT(m_values == Values::Numbers);
    m_numbers.push_back({value, nextRow()});
    m_keys.push_back(key);
}

// An empty text still gets a non-null pointer from storeText, which keeps it distinct from the
// null that addNull records.
void KeySorter::addText(qint64 key, const char* utf8, std::size_t bytes) {
    Q_ASSERT(m_values == Values::Texts);
    if (bytes > std::numeric_limits<quint32>::max()) throw std::length_error("text too long to sort");
    m_texts.push_back({storeText(utf8, bytes), quint32(bytes), nextRow()});
    m_keys.push_back(key);
}

// Copies a text into the last block, or into a new one when it does not fit; the blocks keep
// their first capacity, so the pointers handed out stay valid.
const char* KeySorter::storeText(const char* utf8, std::size_t bytes) {
    // A text over 4 MB gets a block of its own size. Room left in an earlier block is not used
    // again.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < bytes) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kTextBlockBytes, bytes));
    }
    Buffer<char>& block = m_blocks.back();
    const std::size_t at = block.size();
    block.resize(at + bytes);
    // With no bytes the source may be a null pointer, which memcpy must not be given.
    if (bytes) std::memcpy(block.data() + at, utf8, bytes);
    return block.data() + at;
}

// Equal values are ordered by the row they were added as, which makes the unstable sort stable
// without the extra buffer a stable sort would take.
template <typename Entry, typename Compare>
void KeySorter::sortEntries(Buffer<Entry>& entries, bool ascending, Compare compare,
                            std::vector<qint64>& out) {
    // Direction flips only the value comparison, never the tie-break. Values 5, 3, 5 with keys 10,
    // 11, 12 give 11, 10, 12 ascending and 10, 12, 11 descending.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        const int c = compare(a, b);
        if (c != 0) return ascending ? c < 0 : c > 0;
        return a.row < b.row;
    });
    out.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        out[i] = m_keys[entries[i].row];
}

void KeySorter::takeSortedKeys(bool ascending, std::vector<qint64>& out) {
    if (m_values == Values::Numbers) {
        sortEntries(
            m_numbers, ascending,
            [](const NumberEntry& a, const NumberEntry& b) { return compareNumbers(a.value, b.value); }, out);
    } else {
        sortEntries(
            m_texts, ascending,
            [](const TextEntry& a, const TextEntry& b) {
                // The pointers are equal here only when both are null, so a null sorts before
                // every text.
                if (!a.text || !b.text) return a.text == b.text ? 0 : (a.text ? 1 : -1);
                return compareRuNoCaseUtf8(a.text, int(a.bytes), b.text, int(b.bytes));
            },
            out);
    }
    // Freed only after sorting, since the text entries point into m_blocks. size() is 0 from here
    // on.
    release(m_keys);
    release(m_numbers);
    release(m_texts);
    m_blocks.clear();
    m_blocks.shrink_to_fit();
}

} // namespace db
