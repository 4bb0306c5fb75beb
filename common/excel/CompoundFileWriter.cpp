/*
 * Lays out a compound file around a single stream and writes it front to back. The number of
 * sectors each part takes is settled first, because the header, written first, already names where
 * the allocation table, its extension and the directory begin. Everything then goes through one
 * small output wrapper that turns a failed write into an exception, so the steps need no checks of
 * their own. The output is not rewound, so each part must fill exactly the sectors counted for it,
 * in the order they were numbered.
 */
#include "common/excel/CompoundFileWriter.h"

#include "common/core/FileWriteError.h"
#include "common/excel/CompoundFile.h"
#include "common/excel/ExcelError.h"

#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace cfb {

namespace {

class SectorOut {
public:
    explicit SectorOut(QIODevice& out) : m_out(out) {}
    void bytes(const char* data, qint64 size) {
        if (m_out.write(data, size) == size) return;
        // Taken before any other call can overwrite errno; a short write counts as a failure too.
        const int systemError = errno;
        if (const auto* file = qobject_cast<const QFileDevice*>(&m_out))
            throw FileWriteFailure(file->fileName(), *file, systemError);
        throw excel::ExcelError(QStringLiteral("Ошибка записи файла: ") + m_out.errorString());
    }
    void u32(std::uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes(b, 4);
    }
    void u16(std::uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes(b, 2);
    }
    void zeros(qint64 n) {
        static const char kZeros[kSectorSize] = {};
        while (n > 0) {
            const qint64 step = std::min<qint64>(n, kSectorSize);
            bytes(kZeros, step);
            n -= step;
        }
    }

private:
    QIODevice& m_out;
};

// Writes one directory entry of 128 bytes. Both siblings are empty because the root has a single
// child, so there is no tree to balance.
void writeDirEntry(SectorOut& out, const QString& name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                   std::uint64_t size) {
    char nameBytes[64] = {};
    // At most 31 characters, so the 64-byte field keeps a two-byte terminator; a longer name is
    // cut.
    const int chars = std::min<int>(int(name.size()), 31);
    for (int i = 0; i < chars; ++i)
        qToLittleEndian(name[i].unicode(), nameBytes + 2 * i);
    out.bytes(nameBytes, 64);
    // The length is in bytes and counts the terminator: 8 characters give 18. An unused entry has
    // 0.
    out.u16(std::uint16_t(chars ? (chars + 1) * 2 : 0));
    out.bytes(reinterpret_cast<const char*>(&type), 1);
    const char colour = type == kEntryEmpty ? 0 : char(kBlack);
    out.bytes(&colour, 1);
    out.u32(kNoStream); // left sibling
    out.u32(kNoStream); // right sibling
    out.u32(child);
    out.zeros(16 + 4 + 8 + 8); // class id, state bits, creation and modification times
    out.u32(start);
    out.u32(std::uint32_t(size));
    out.u32(std::uint32_t(size >> 32));
}

} // namespace

void WriteSingleStreamFile(QIODevice& out, const QString& name, QIODevice& stream, qint64 size) {
    // Sectors in order: the stream, the allocation table, its extension (DIFAT) and the directory.
    const std::uint32_t streamSectors = std::uint32_t((size + kSectorSize - 1) / kSectorSize);
    std::uint32_t fatSectors = 1;
    std::uint32_t difatSectors = 0;
    // The table must also cover its own sectors and those of its extension, so the counts are
    // recomputed until they stop changing. With 128 ids per sector, 1954 stream sectors need 16
    // table sectors on the first pass; the second, with 1971 sectors in total, gives 16 again and
    // ends the loop.
    for (;;) {
        const std::uint32_t total = streamSectors + fatSectors + difatSectors + 1;
        const std::uint32_t needFat = (total + kIdsPerSector - 1) / kIdsPerSector;
        // An extension sector lists one table sector fewer than it has ids, since its last id
        // links to the next extension sector.
        const std::uint32_t needDifat =
            needFat > std::uint32_t(kHeaderDifatEntries)
                ? (needFat - kHeaderDifatEntries + kIdsPerSector - 2) / (kIdsPerSector - 1)
                : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    // Sector numbers count from 0 just after the header, so the stream starts at sector 0.
    const std::uint32_t firstFat = streamSectors;
    const std::uint32_t firstDifat = firstFat + fatSectors;
    const std::uint32_t dirSector = firstDifat + difatSectors;

    SectorOut o(out);
    // Header.
    o.bytes(reinterpret_cast<const char*>(kSignature), 8);
    o.zeros(16);
    o.u16(0x003E);
    o.u16(0x0003);
    o.u16(0xFFFE);
    o.u16(kSectorShift);
    o.u16(kMiniSectorShift);
    o.zeros(6);
    o.u32(0); // directory sectors (always 0 in version 3)
    o.u32(fatSectors);
    o.u32(dirSector);
    o.u32(0); // transaction signature
    o.u32(kMiniStreamCutoff);
    o.u32(kEndOfChain); // no mini allocation table
    o.u32(0);
    o.u32(difatSectors ? firstDifat : kEndOfChain);
    o.u32(difatSectors);
    // These slots complete the header's 512 bytes; table sectors beyond them are listed in the
    // extension.
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        o.u32(std::uint32_t(i) < fatSectors ? firstFat + std::uint32_t(i) : kFreeSector);

    // The stream.
    if (!stream.seek(0)) throw excel::ExcelError(QStringLiteral("Ошибка чтения временного файла"));
    std::vector<char> buffer(1 << 16);
    // A read may return less than asked for, but a stream that ends before `size` bytes throws,
    // with part of the output already written.
    for (qint64 left = size; left > 0;) {
        const qint64 got = stream.read(buffer.data(), std::min<qint64>(left, qint64(buffer.size())));
        if (got <= 0) throw excel::ExcelError(QStringLiteral("Ошибка чтения временного файла"));
        o.bytes(buffer.data(), got);
        left -= got;
    }
    // Fills up the last sector: 1000 bytes take two sectors and 24 zeros.
    o.zeros(qint64(streamSectors) * kSectorSize - size);

    // Allocation table.
    const std::uint32_t totalIds = fatSectors * kIdsPerSector;
    // Runs over every id the table sectors hold, so those past the directory are marked free and
    // the last table sector is full.
    for (std::uint32_t s = 0; s < totalIds; ++s) {
        std::uint32_t id = kFreeSector;
        // The stream's sectors are consecutive, so each points to the next: three sectors give 1,
        // 2, end of chain.
        if (s < streamSectors) id = s + 1 == streamSectors ? kEndOfChain : s + 1;
        else if (s < firstDifat) id = kFatSector;
        else if (s < dirSector) id = kDifatSector;
        else if (s == dirSector) id = kEndOfChain;
        o.u32(id);
    }
    // Extension of the header's list of allocation-table sectors.
    std::uint32_t listed = kHeaderDifatEntries;
    for (std::uint32_t d = 0; d < difatSectors; ++d) {
        // `listed` carries on where the header's slots stopped and keeps counting across extension
        // sectors.
        for (int i = 0; i < kIdsPerSector - 1; ++i, ++listed)
            o.u32(listed < fatSectors ? firstFat + listed : kFreeSector);
        o.u32(d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }
    // Directory: the root and the one stream.
    writeDirEntry(o, QStringLiteral("Root Entry"), kEntryRoot, 1, kEndOfChain, 0);
    // This is entry 1, the child the root names. An empty stream has no first sector, so it starts
    // at the end mark.
    writeDirEntry(o, name, kEntryStream, kNoStream, streamSectors ? 0 : kEndOfChain, std::uint64_t(size));
    // Unused entries fill up the directory's one sector.
    for (int i = 2; i < kDirEntriesPerSector; ++i)
        writeDirEntry(o, QString(), kEntryEmpty, kNoStream, 0, 0);
}

} // namespace cfb
