#pragma once
// Zeroed memory for the large, randomly probed tables of the writer. Where the
// system offers huge pages they are asked for: lookups into tens of megabytes
// otherwise spend most of their time on address translation misses.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace formats::xls_writer {

struct BigBufferFree {
    void operator()(void* p) const;
};

template <class T>
using BigBuffer = std::unique_ptr<T[], BigBufferFree>;

void* allocate_big(std::size_t bytes, bool zeroed);

template <class T>
BigBuffer<T> make_big_buffer(std::size_t count, bool zeroed) {
    return BigBuffer<T>(static_cast<T*>(allocate_big(count * sizeof(T), zeroed)));
}

}  // namespace formats::xls_writer
