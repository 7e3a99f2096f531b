#pragma once
// Memory for the writer's large tables and blocks. Where the system offers
// huge pages they are asked for: lookups into tens of megabytes otherwise
// spend most of their time on address translation misses.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace formats::xls_writer {

// `bytes` of memory, zeroed if asked; free_big() must be given the same size.
void* allocate_big(std::size_t bytes, bool zeroed);
void free_big(void* p, std::size_t bytes);

struct BigBufferFree {
    std::size_t bytes = 0;
    void operator()(void* p) const { free_big(p, bytes); }
};

template <class T>
using BigBuffer = std::unique_ptr<T[], BigBufferFree>;

template <class T>
BigBuffer<T> make_big_buffer(std::size_t count, bool zeroed) {
    return BigBuffer<T>(static_cast<T*>(allocate_big(count * sizeof(T), zeroed)), BigBufferFree{count * sizeof(T)});
}

// For vectors that may grow large.
template <class T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_big(n * sizeof(T), false)); }
    void deallocate(T* p, std::size_t n) { free_big(p, n * sizeof(T)); }
    friend bool operator==(const BigAllocator&, const BigAllocator&) { return true; }
};

}  // namespace formats::xls_writer
