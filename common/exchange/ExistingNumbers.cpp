#include "common/exchange/ExistingNumbers.h"

#include "common/core/Prefetch.h"
#include "common/db/Statement.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Lists each row under its number and the day dayOf gives its DateSaveXML; a row without a day
// is left out.
template <class DayOf>
TExistingNumbers ListRows(db::Connection& connection, const QString& table, DayOf dayOf) {
    TExistingNumbers existing;
    // The table is one of the programs' own, never a name from outside.
    db::Statement rows(connection, QStringLiteral("SELECT ID, CadastralNo, DateSaveXML FROM ") + table +
                                       QStringLiteral(" ORDER BY CadastralNo, ID"));
    while (rows.step()) {
        const auto day = dayOf(rows.isNull(2) ? std::nullopt : std::optional<double>(rows.columnDouble(2)));
        if (!day) continue;
        const QString stored = rows.columnText(1);
        const auto number = ParseCadastralNo(stored);
        if (number && QLatin1StringView(NormalCadastralNoText(*number)) == stored)
            existing.Add(*number, *day, rows.columnInt64(0));
    }
    return existing;
}

} // namespace

TExistingNumbers TExistingNumbers::Read(db::Connection& connection, const QString& table, double firstExportDay) {
    return ListRows(connection, table, [firstExportDay](const std::optional<double>& date) -> std::optional<int> {
        if (date && std::trunc(*date) >= firstExportDay) return std::nullopt;
        return 0;
    });
}

TExistingNumbers TExistingNumbers::ReadByDay(db::Connection& connection, const QString& table, StoredDay dayOf) {
    return ListRows(connection, table, dayOf);
}

namespace {

// Spreads the bits of a key over the whole word, so that numbers that differ in their last digits
// (the plots of one block) fall far apart.
std::size_t Spread(quint64 number, int day) {
    quint64 x = number ^ (quint64(quint32(day)) << 47) ^ (quint64(quint32(day)) >> 17);
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return std::size_t(x);
}

// Numbers a table is made ready for at most: twice a region's objects.
constexpr qint64 kMostReserved = 2 * 1000 * 1000;

} // namespace

std::size_t TExistingNumbers::Home(quint64 number, int day) const {
    return Spread(number, day) & (m_slots.size() - 1);
}

std::size_t TExistingNumbers::Place(quint64 number, int day) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = Home(number, day);
    while (m_slots[at].used && (m_slots[at].number != number || m_slots[at].day != day))
        at = (at + 1) & mask;
    return at;
}

void TExistingNumbers::Rehash(std::size_t size) {
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
    for (const Slot& slot : old)
        if (slot.used) m_slots[Place(slot.number, slot.day)] = slot;
}

void TExistingNumbers::Reserve(qint64 count) {
    count = std::min(std::max(count, qint64(m_count)), kMostReserved);
    std::size_t size = std::max(kFirstSlots, m_slots.size());
    while (size < std::size_t(count) * 2)
        size *= 2;
    if (size > m_slots.size()) Rehash(size);
}

void TExistingNumbers::Prefetch(const CadastralNumber& number, int day) const {
    if (m_slots.empty()) return;
    PrefetchForReading(&m_slots[Home(CadastralNoKey(number), day)]);
}

std::optional<qint64> TExistingNumbers::Find(const CadastralNumber& number, int day) const {
    if (m_count == 0) return std::nullopt;
    const Slot& slot = m_slots[Place(CadastralNoKey(number), day)];
    if (!slot.used) return std::nullopt;
    return slot.id;
}

bool TExistingNumbers::Add(const CadastralNumber& number, int day, qint64 id) {
    if ((m_count + 1) * 2 > m_slots.size()) Grow();
    const quint64 key = CadastralNoKey(number);
    Slot& slot = m_slots[Place(key, day)];
    if (slot.used) return false;
    slot = {key, id, day, true};
    ++m_count;
    return true;
}

void TExistingNumbers::Remove(const CadastralNumber& number, int day) {
    if (m_count == 0) return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Place(CadastralNoKey(number), day);
    if (!m_slots[hole].used) return;
    // The entries after the hole that could not take their own slot move back into it, so that
    // every entry stays reachable from its own slot without a gap.
    for (std::size_t next = (hole + 1) & mask; m_slots[next].used; next = (next + 1) & mask) {
        const std::size_t home = Home(m_slots[next].number, m_slots[next].day);
        // Whether home lies cyclically in (hole, next]: then the entry stays where it is.
        const bool staysAfterHole = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (staysAfterHole) continue;
        m_slots[hole] = m_slots[next];
        hole = next;
    }
    m_slots[hole] = Slot();
    --m_count;
}
