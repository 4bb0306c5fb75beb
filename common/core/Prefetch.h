#pragma once

#include <cstddef>

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

// Asks the processor to start loading the cache line at `address` for a read soon after, without
// waiting for it; a hint only, nothing where the compiler has no such instruction.
inline void PrefetchForReading(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 0, 3);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
    (void)address;
#endif
}

// The same for every cache line of the `size` bytes at `begin`: an object another thread made,
// whose members the caller reads soon after.
inline void PrefetchRangeForReading(const void* begin, std::size_t size) {
    constexpr std::size_t kCacheLine = 64;
    const char* const bytes = static_cast<const char*>(begin);
    for (std::size_t at = 0; at < size; at += kCacheLine)
        PrefetchForReading(bytes + at);
}
