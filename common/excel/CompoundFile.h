#pragma once

#include <cstdint>

// The compound file container (the "structured storage" of the old Office formats): a file of
// 512-byte sectors chained by an allocation table, with a directory of named streams. The
// constants here are shared by whatever reads or writes such files.
namespace cfb {

inline constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr int kHeaderSize = 512;
inline constexpr int kSectorShift = 9; // version 3: 512-byte sectors
inline constexpr int kSectorSize = 1 << kSectorShift;
inline constexpr int kMiniSectorShift = 6;
inline constexpr std::uint32_t kMiniStreamCutoff = 4096; // smaller streams live in the mini stream
inline constexpr int kHeaderDifatEntries = 109;
inline constexpr int kIdsPerSector = kSectorSize / 4;
inline constexpr int kDirEntrySize = 128;
inline constexpr int kDirEntriesPerSector = kSectorSize / kDirEntrySize;

// Special sector numbers of the allocation table.
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

// Directory entry types and colours.
inline constexpr std::uint8_t kEntryEmpty = 0;
inline constexpr std::uint8_t kEntryStream = 2;
inline constexpr std::uint8_t kEntryRoot = 5;
inline constexpr std::uint8_t kBlack = 1;

} // namespace cfb
