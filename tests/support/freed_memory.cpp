/*
 * Counts freed blocks that still contain a given text. The replaced operators new and delete put
 * each block's size in a header, and release() uses it to search the whole block before
 * std::free() while a watch is alive. Needle and counters are globals shared by all watches, so a
 * second watch replaces the first one's needle and counts.
 */
#include "support/freed_memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Each block carries its size in front, as operator delete(void*) is not told it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// A fixed array, so keeping the needle takes no heap block that could itself be counted.
char g_needle[64];
std::size_t g_needle_size = 0;
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_found{0}, g_freed{0};

void* allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    // The caller gets the address after a header as long as the strictest fundamental alignment,
    // so the pointer stays suitably aligned.
    return block + kHeader;
}

void release(void* p) noexcept {
    if (!p) return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    if (g_watching.load()) {
        std::size_t size;
        std::memcpy(&size, block, sizeof size);
        ++g_freed;
        const auto* bytes = static_cast<const char*>(p);
        if (std::search(bytes, bytes + size, g_needle, g_needle + g_needle_size) != bytes + size) ++g_found;
    }
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace testing_support {

FreedMemoryWatch::FreedMemoryWatch(std::string_view needle) {
    // Longer text is cut to 63 bytes: a 70-byte needle is searched for by its first 63.
    g_needle_size = needle.size() < sizeof g_needle ? needle.size() : sizeof g_needle - 1;
    std::memcpy(g_needle, needle.data(), g_needle_size);
    g_found = 0;
    g_freed = 0;
    // Switched on last, once the needle and the zeroed counts are in place.
    g_watching = true;
}

FreedMemoryWatch::~FreedMemoryWatch() { g_watching = false; }

std::size_t FreedMemoryWatch::found() const { return g_found.load(); }
std::size_t FreedMemoryWatch::freed() const { return g_freed.load(); }

}  // namespace testing_support
