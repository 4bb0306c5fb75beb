/*
 * Opens a compound file and gives access to the named streams directly under its root. The
 * constructor checks the header, then loads the allocation table, the directory and the mini
 * allocation table, in that order, because each later step follows chains through the first table.
 * openStream finds the directory entry and makes a StreamReader, which holds a small stream in
 * memory and reads a large one from the file sector by sector. Both share the file and its
 * position, and damage found on the way is thrown as a ReadError.
 */
#include "common/excel/CompoundFileReader.h"

#include "common/excel/CompoundFile.h"
#include "common/excel/ExcelError.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace cfb {

namespace {

constexpr int kMiniSectorSize = 1 << kMiniSectorShift;
// Greater numbers are markers, not sectors. Capping the sector count at this value means that a
// plain "less than count" test rejects the markers as well.
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;

[[noreturn]] void Damaged(const QString& what) {
    throw excel::ReadError::Damaged(what);
}

std::uint32_t U32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

std::uint16_t U16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}

} // namespace

CompoundFileReader::CompoundFileReader(const QString& path) : m_file(path) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw excel::ReadError::CannotOpen(m_file.errorString());
    char header[kHeaderSize];
    if (m_file.read(header, kHeaderSize) != kHeaderSize || std::memcmp(header, kSignature, sizeof kSignature) != 0)
        Damaged(QStringLiteral("заголовок составного файла неверен"));
    const std::uint16_t major = U16(header + 0x1A);
    const std::uint16_t shift = U16(header + 0x1E);
    // Two layouts are accepted: version 3 with 512-byte sectors and version 4 with 4096-byte ones.
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)) || U16(header + 0x20) != kMiniSectorShift)
        Damaged(QStringLiteral("размер секторов составного файла неверен"));
    m_sectorSize = 1 << shift;
    m_miniCutoff = U32(header + 0x38);
    if (m_miniCutoff != kMiniStreamCutoff) Damaged(QStringLiteral("заголовок составного файла неверен"));
    // The header takes up one whole sector, so the numbered sectors begin after it.
    const qint64 body = m_file.size() - m_sectorSize;
    if (body <= 0) Damaged(QStringLiteral("файл обрезан"));
    // Rounds up so that a cut last sector still counts: with 512-byte sectors a file of 1300 bytes
    // has a body of 788 and thus 2 sectors.
    m_sectorCount = std::uint32_t(std::min<qint64>((body + m_sectorSize - 1) / m_sectorSize, kLastRegularSector));
    const int idsPerSector = m_sectorSize / 4;

    // The allocation table's own sectors: 109 in the header, the rest in a chain of DIFAT sectors.
    const std::uint32_t fatCount = U32(header + 0x2C);
    // Checked before the count is used to reserve memory, so a damaged header cannot ask for a
    // table larger than the file.
    if (fatCount > m_sectorCount) Damaged(QStringLiteral("таблица размещения больше файла"));
    std::vector<std::uint32_t> fatSectors;
    for (int i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(U32(header + 0x4C + 4 * i));
    std::vector<char> sector(static_cast<std::size_t>(m_sectorSize));
    std::uint32_t difat = U32(header + 0x44);
    // The step limit ends a DIFAT chain that loops back on itself.
    for (std::uint32_t steps = 0; fatSectors.size() < fatCount; ++steps) {
        if (difat >= m_sectorCount || steps >= m_sectorCount)
            Damaged(QStringLiteral("цепочка секторов таблицы размещения неверна"));
        readSector(difat, sector.data(), 0, m_sectorSize);
        // The last number in a DIFAT sector links to the next one, so a 512-byte sector carries
        // 127 table sectors and not 128.
        for (int i = 0; i < idsPerSector - 1 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(U32(sector.data() + 4 * i));
        difat = U32(sector.data() + 4 * (idsPerSector - 1));
    }
    m_fat.reserve(std::size_t(fatCount) * std::size_t(idsPerSector));
    // The order matters, since an index in m_fat is a sector number: with 512-byte sectors the
    // first table sector describes sectors 0 to 127, the second 128 to 255.
    for (const std::uint32_t s : fatSectors) {
        if (s >= m_sectorCount) Damaged(QStringLiteral("сектор таблицы размещения за пределами файла"));
        readSector(s, sector.data(), 0, m_sectorSize);
        for (int i = 0; i < idsPerSector; ++i)
            m_fat.push_back(U32(sector.data() + 4 * i));
    }

    // The directory.
    const QByteArray directory = readChain(U32(header + 0x30));
    for (qsizetype at = 0; at + kDirEntrySize <= directory.size(); at += kDirEntrySize) {
        const char* e = directory.constData() + at;
        Entry entry;
        // The stored length is in bytes and includes the closing zero: "Root Entry" has 22, giving
        // 22 / 2 - 1 = 10 characters. A length of 0 would give -1, hence the max.
        const int nameBytes = std::min<int>(U16(e + 64), 64);
        entry.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), std::max(0, nameBytes / 2 - 1));
        entry.type = std::uint8_t(e[66]);
        entry.left = U32(e + 68);
        entry.right = U32(e + 72);
        entry.child = U32(e + 76);
        entry.start = U32(e + 116);
        // Version 3 uses only the low half of the size field, so the upper four bytes are ignored
        // there.
        entry.size = major == 3 ? U32(e + 120) : qFromLittleEndian<quint64>(e + 120);
        m_entries.push_back(entry);
    }
    if (m_entries.empty() || m_entries[0].type != kEntryRoot) Damaged(QStringLiteral("каталог составного файла неверен"));

    // The mini allocation table; the mini stream itself is read when a small stream is opened.
    const QByteArray miniFat = readChain(U32(header + 0x3C));
    for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4)
        m_miniFat.push_back(U32(miniFat.constData() + at));
}

void CompoundFileReader::readSector(std::uint32_t sector, char* out, int offset, int size) {
    // Sector 0 starts one sector into the file, so with 512-byte sectors sector 2 starts at byte
    // 1536.
    const qint64 at = (qint64(sector) + 1) * m_sectorSize + offset;
    if (!m_file.seek(at)) Damaged(QStringLiteral("файл обрезан"));
    const qint64 got = m_file.read(out, size);
    if (got < 0) Damaged(QStringLiteral("файл не читается: ") + m_file.errorString());
    std::memset(out + got, 0, std::size_t(size - got)); // an unpadded last sector
}

// Follows the links from start to the end marker and returns the sector numbers in order. Every
// number must lie inside both the table and the limit. A chain without repeats cannot be longer
// than the table, so reaching that length means a loop.
std::vector<std::uint32_t> CompoundFileReader::chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                                     std::uint64_t limit) const {
    std::vector<std::uint32_t> sectors;
    for (std::uint32_t s = start; s != kEndOfChain; s = table[s]) {
        if (s >= table.size() || s >= limit)
            Damaged(QStringLiteral("цепочка секторов выходит за пределы файла"));
        if (sectors.size() >= table.size()) Damaged(QStringLiteral("цепочка секторов зациклена"));
        sectors.push_back(s);
    }
    return sectors;
}

QByteArray CompoundFileReader::readChain(std::uint32_t start) {
    // Either marker as a start means that there is nothing to read, as in a file without a mini
    // allocation table.
    if (start == kEndOfChain || start == kFreeSector) return {};
    const std::vector<std::uint32_t> sectors = chain(m_fat, start, m_sectorCount);
    QByteArray data(qsizetype(sectors.size()) * m_sectorSize, Qt::Uninitialized);
    for (std::size_t i = 0; i < sectors.size(); ++i)
        readSector(sectors[i], data.data() + qsizetype(i) * m_sectorSize, 0, m_sectorSize);
    return data;
}

QByteArray CompoundFileReader::readMiniStream(std::uint32_t start, std::uint64_t size) {
    // The mini stream is an ordinary chain starting at the root entry. It is loaded with the first
    // small stream and then kept.
    if (m_miniStream.isNull()) m_miniStream = readChain(m_entries[0].start);
    const std::uint64_t miniSectors = std::uint64_t(m_miniStream.size()) / kMiniSectorSize;
    const std::vector<std::uint32_t> sectors = chain(m_miniFat, start, miniSectors);
    // Must come before the copy, which relies on there being a sector for every 64 bytes. A stream
    // of 100 bytes needs two and takes 64 and 36 bytes from them.
    if (std::uint64_t(sectors.size()) * kMiniSectorSize < size) Damaged(QStringLiteral("поток короче заявленного"));
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    for (std::uint64_t at = 0, i = 0; at < size; at += kMiniSectorSize, ++i)
        std::memcpy(data.data() + at, m_miniStream.constData() + qsizetype(sectors[i]) * kMiniSectorSize,
                    std::size_t(std::min<std::uint64_t>(kMiniSectorSize, size - at)));
    return data;
}

const CompoundFileReader::Entry* CompoundFileReader::rootChild(const QString& name) const {
    // The root's children form a tree by their left and right links; a damaged tree may loop.
    std::vector<bool> seen(m_entries.size());
    std::vector<std::uint32_t> pending{m_entries[0].child};
    while (!pending.empty()) {
        const std::uint32_t i = pending.back();
        pending.pop_back();
        // The "no stream" link is 0xFFFFFFFF, so the bounds check also ends a branch. Only left
        // and right links are followed, so entries inside nested storages are not found.
        if (i >= m_entries.size() || seen[i]) continue;
        seen[i] = true;
        const Entry& entry = m_entries[i];
        if (entry.type == kEntryStream && entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    return nullptr;
}

bool CompoundFileReader::hasStream(const QString& name) const {
    return rootChild(name) != nullptr;
}

std::unique_ptr<StreamReader> CompoundFileReader::openStream(const QString& name) {
    const Entry* entry = rootChild(name);
    if (!entry) Damaged(QStringLiteral("в файле нет потока \"%1\"").arg(name));
    // The reader refers back to this object for its sectors, so this object must outlive it.
    return std::unique_ptr<StreamReader>(new StreamReader(*this, entry->start, entry->size));
}

StreamReader::StreamReader(CompoundFileReader& file, std::uint32_t start, std::uint64_t size)
    : m_file(file), m_size(size) {
    // A stream of 4095 bytes comes from the mini stream, one of 4096 from regular sectors. For the
    // latter only the chain is worked out here; its data is read on demand.
    if (size < file.m_miniCutoff) {
        m_small = file.readMiniStream(start, size);
        return;
    }
    m_sectors = file.chain(file.m_fat, start, file.m_sectorCount);
    // Guarantees that any position below m_size has an entry in m_sectors, which read indexes
    // without a check.
    if (std::uint64_t(m_sectors.size()) * std::uint64_t(file.m_sectorSize) < size)
        Damaged(QStringLiteral("поток короче заявленного"));
}

void StreamReader::seek(std::uint64_t offset) {
    // Clamping keeps m_size - m_position from wrapping below zero in read; after a seek past the
    // end, read returns 0.
    m_position = std::min(offset, m_size);
}

qint64 StreamReader::read(char* buffer, qint64 size) {
    const qint64 wanted = qint64(std::min<std::uint64_t>(std::uint64_t(size), m_size - m_position));
    if (!m_small.isNull()) {
        std::memcpy(buffer, m_small.constData() + m_position, std::size_t(wanted));
        m_position += std::uint64_t(wanted);
        return wanted;
    }
    const std::uint64_t sectorSize = std::uint64_t(m_file.m_sectorSize);
    // Splits the request at sector borders: with 512-byte sectors, 600 bytes from position 500 are
    // read as 12, 512 and 76.
    for (qint64 done = 0; done < wanted;) {
        const std::uint64_t index = m_position / sectorSize;
        const int offset = int(m_position % sectorSize);
        const int piece = int(std::min<std::uint64_t>(sectorSize - std::uint64_t(offset), std::uint64_t(wanted - done)));
        m_file.readSector(m_sectors[index], buffer + done, offset, piece);
        done += piece;
        m_position += std::uint64_t(piece);
    }
    return wanted;
}

} // namespace cfb
