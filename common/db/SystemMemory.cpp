/*
 * Takes and returns whole blocks of memory through VirtualAlloc on Windows and mmap elsewhere.
 */
#include "common/db/SystemMemory.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace db {

void* allocateSystemMemory(std::size_t bytes) {
    // Both systems refuse a zero size.
    if (bytes == 0) bytes = 1;
#if defined(_WIN32)
    void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
#else
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure by MAP_FAILED, not by null.
    if (p == MAP_FAILED) throw std::bad_alloc();
#endif
    return p;
}

void releaseSystemMemory(void* memory, std::size_t bytes) {
    if (!memory) return;
#if defined(_WIN32)
    (void)bytes;
    // MEM_RELEASE frees the whole reservation and demands a size of 0.
    VirtualFree(memory, 0, MEM_RELEASE);
#else
    // Mirrors the size chosen at allocation.
    munmap(memory, bytes == 0 ? 1 : bytes);
#endif
}

} // namespace db
