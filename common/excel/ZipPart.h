#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The parts of a zip package (an .xlsx), read as streams. A part that declares more than its cap,
// or (past a few megabytes) more than a hundred times the bytes it takes in the file, is refused
// with a ReadError before it is inflated; a part is never inflated past the size it declares (it
// then fails its checksum), and is cut off once it has inflated to more than its cap, so a zip
// bomb costs neither time nor memory.
namespace excel {

class ZipPackage {
public:
    // Throws ReadError when the file is no readable zip package.
    explicit ZipPackage(const QString& path);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Whether the package holds a part of that name (compared without case, as package part
    // names are).
    bool has(const QString& name);

    const QString& path() const { return m_path; }

private:
    friend class ZipPartStream;
    void* m_zip = nullptr;
    QString m_path;
};

// One part of a package, read from its start. Only one part of a package is open at a time.
class ZipPartStream {
public:
    // Throws ReadError when the part is missing or cannot be read.
    ZipPartStream(ZipPackage& package, const QString& name, std::int64_t cap);
    ~ZipPartStream();
    ZipPartStream(const ZipPartStream&) = delete;
    ZipPartStream& operator=(const ZipPartStream&) = delete;

    // Up to `size` inflated bytes into `buffer`; 0 at the end. Throws ReadError on damaged data
    // (including a checksum that does not match at the end) and past the cap.
    int read(char* buffer, int size);

    // The whole part (for the small parts).
    QByteArray readAll();

private:
    ZipPackage& m_package;
    QString m_name;
    std::int64_t m_cap;
    std::int64_t m_total = 0;
    bool m_open = false;
    bool m_atEnd = false;
};

} // namespace excel
