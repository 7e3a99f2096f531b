/*
 * Allocates and frees the memory behind BigBuffer, taking blocks of 2 MB and more on huge-page
 * boundaries.
 */
#include "formats/writer/big_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace formats::xls_writer {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

void* allocate_big(std::size_t bytes, bool zeroed) {
    void* p = nullptr;
    if (bytes >= kHugePage) {
        // aligned_alloc wants a multiple of the alignment, so 5 MB becomes 6 MB.
        p = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (p) ::madvise(p, bytes, MADV_HUGEPAGE);  // advice only; failure changes nothing
#endif
    } else {
        // At least one byte, so that null can only mean failure.
        p = std::malloc(bytes ? bytes : 1);
    }
    if (!p) throw std::bad_alloc();
    if (zeroed) std::memset(p, 0, bytes);
    return p;
}

void BigBufferFree::operator()(void* p) const { std::free(p); }

}  // namespace formats::xls_writer
