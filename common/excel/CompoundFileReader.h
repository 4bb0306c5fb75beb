#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Reading the streams of a compound file (the container of an .xls). Every sector number read from
// the file is checked against the file's size and every chain against its length, so a damaged or
// hostile file ends in a ReadError, never in a loop or a read past the end.
namespace cfb {

class CompoundFileReader;

// One stream, read in order from any position. Streams below the mini-stream cutoff are held in
// memory; larger ones are read from the file sector by sector.
class StreamReader {
public:
    std::uint64_t size() const { return m_size; }
    std::uint64_t position() const { return m_position; }
    // Moves to `offset` from the stream's start (at most its size).
    void seek(std::uint64_t offset);
    // Up to `size` bytes; fewer only at the end of the stream.
    qint64 read(char* buffer, qint64 size);

private:
    friend class CompoundFileReader;
    StreamReader(CompoundFileReader& file, std::uint32_t start, std::uint64_t size);

    CompoundFileReader& m_file;
    std::uint64_t m_size;
    std::uint64_t m_position = 0;
    std::vector<std::uint32_t> m_sectors; // the chain of an ordinary stream
    QByteArray m_small;                   // the whole of a mini stream
};

class CompoundFileReader {
public:
    // Reads the header, the allocation tables and the directory. Throws excel::ReadError when the
    // file is no compound file or they are damaged.
    explicit CompoundFileReader(const QString& path);

    // Whether the root storage holds a stream of that name (compared without case).
    bool hasStream(const QString& name) const;
    // Opens that stream of the root storage. Throws excel::ReadError when it is missing.
    std::unique_ptr<StreamReader> openStream(const QString& name);

private:
    friend class StreamReader;
    struct Entry {
        QString name;
        std::uint8_t type = 0;
        std::uint32_t left = 0, right = 0, child = 0, start = 0;
        std::uint64_t size = 0;
    };

    void readSector(std::uint32_t sector, char* out, int offset, int size);
    // The sectors of a chain in the given table, checked for their range and for a loop.
    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                     std::uint64_t limit) const;
    QByteArray readChain(std::uint32_t start);
    QByteArray readMiniStream(std::uint32_t start, std::uint64_t size);
    const Entry* rootChild(const QString& name) const;

    QFile m_file;
    int m_sectorSize = 512;
    std::uint32_t m_sectorCount = 0; // sectors the file holds after its header
    std::uint32_t m_miniCutoff = 4096;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
};

} // namespace cfb
