#pragma once

#include <cstddef>
#include <new>

namespace db {

// Memory taken straight from the operating system in whole pages and handed back to it as soon
// as it is freed. The C library's allocator may keep large freed blocks in the process (and then
// scatter small objects over them), so the resident size stays up after a large transient buffer
// is gone; buffers that live only for one operation over a whole table use this instead.
void* allocateSystemMemory(std::size_t bytes); // throws std::bad_alloc
void releaseSystemMemory(void* memory, std::size_t bytes);

// A standard allocator over allocateSystemMemory for large blocks; small blocks (below
// kSystemMemoryThreshold bytes) come from the usual heap, where a page of their own would be waste.
inline constexpr std::size_t kSystemMemoryThreshold = 256 * 1024;

template <typename T> struct SystemAllocator {
    using value_type = T;
    SystemAllocator() = default;
    template <typename U> SystemAllocator(const SystemAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kSystemMemoryThreshold) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(allocateSystemMemory(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kSystemMemoryThreshold)
            ::operator delete(p);
        else
            releaseSystemMemory(p, bytes);
    }
    template <typename U> bool operator==(const SystemAllocator<U>&) const noexcept { return true; }
};

} // namespace db
