#include "common/excel/ZipPart.h"

#include "common/core/EchoedValue.h"
#include "common/excel/ExcelError.h"

#include <QFile>

#include <algorithm>

#include <minizip/unzip.h>

namespace excel {

namespace {

constexpr int kCaseInsensitive = 2;

// A part may inflate to this many times the bytes it takes in the package, once it has inflated
// past the grace size: the bounds well-kept readers of packages set. Sheets compress some ten
// times; a zip bomb, some thousand.
constexpr std::int64_t kMaxInflateRatio = 100;
constexpr std::int64_t kRatioGraceSize = std::int64_t(4) << 20;

excel::ReadError Damaged(const QString& name, const QString& what) {
    return ReadError::Damaged(QStringLiteral("часть \"%1\" %2").arg(EchoedValue(name), what));
}

bool OutOfProportion(std::int64_t inflated, std::int64_t packed) {
    return inflated > kRatioGraceSize && inflated / kMaxInflateRatio > std::max<std::int64_t>(packed, 1);
}

excel::ReadError Bomb(const QString& name) {
    return ReadError(
        QStringLiteral("Книга Excel отвергнута: часть \"%1\" распаковывается более чем в %2 раз "
                       "больше своего сжатого размера (так бывает у вредоносных архивов, а не у книг)")
            .arg(EchoedValue(name), QString::number(kMaxInflateRatio)));
}

excel::ReadError TooLarge(const QString& name, std::int64_t cap) {
    return ReadError(QStringLiteral("Книга Excel повреждена или слишком велика: часть \"%1\" распаковывается "
                                    "больше чем в %2 МБ")
                         .arg(EchoedValue(name), QString::number(cap >> 20)));
}

} // namespace

ZipPackage::ZipPackage(const QString& path) : m_path(path) {
    m_zip = unzOpen64(QFile::encodeName(path).constData());
    if (!m_zip) throw ReadError::Damaged(QStringLiteral("оглавление zip-архива не читается"));
}

ZipPackage::~ZipPackage() {
    if (m_zip) unzClose(static_cast<unzFile>(m_zip));
}

bool ZipPackage::has(const QString& name) {
    return unzLocateFile(static_cast<unzFile>(m_zip), name.toUtf8().constData(), kCaseInsensitive) == UNZ_OK;
}

ZipPartStream::ZipPartStream(ZipPackage& package, const QString& name, std::int64_t cap)
    : m_package(package), m_name(name), m_cap(cap) {
    unzFile zip = static_cast<unzFile>(package.m_zip);
    if (unzLocateFile(zip, name.toUtf8().constData(), kCaseInsensitive) != UNZ_OK)
        throw Damaged(name, QStringLiteral("отсутствует"));
    // The size a part declares bounds what it gives: the reader inflates no further and a part
    // that holds more fails its checksum. So the declared sizes refuse a bomb before anything is
    // inflated.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
        if (std::int64_t(info.uncompressed_size) > cap) throw TooLarge(name, cap);
        if (OutOfProportion(std::int64_t(info.uncompressed_size), std::int64_t(info.compressed_size)))
            throw Bomb(name);
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        throw Damaged(name, QStringLiteral("не читается (неизвестный способ сжатия или шифрование)"));
    m_open = true;
}

ZipPartStream::~ZipPartStream() {
    if (m_open) unzCloseCurrentFile(static_cast<unzFile>(m_package.m_zip));
}

int ZipPartStream::read(char* buffer, int size) {
    if (m_atEnd) return 0;
    unzFile zip = static_cast<unzFile>(m_package.m_zip);
    const int got = unzReadCurrentFile(zip, buffer, unsigned(size));
    if (got < 0) throw Damaged(m_name, QStringLiteral("не распаковывается"));
    if (got == 0) {
        m_atEnd = true;
        m_open = false;
        if (unzCloseCurrentFile(zip) != UNZ_OK)
            throw Damaged(m_name, QStringLiteral("не совпадает с контрольной суммой"));
        return 0;
    }
    m_total += got;
    if (m_total > m_cap) throw TooLarge(m_name, m_cap);
    return got;
}

QByteArray ZipPartStream::readAll() {
    QByteArray all;
    char buffer[1 << 16];
    while (const int got = read(buffer, sizeof buffer))
        all.append(buffer, got);
    return all;
}

} // namespace excel
