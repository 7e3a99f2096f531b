#include "formats/xls_writer/big_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace formats::xls_writer {

namespace {

#if defined(__linux__)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From half a huge page up, a buffer gets whole huge pages of its own.
constexpr std::size_t kMapped = kHugePage / 2;

std::size_t mapped_size(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Fresh, huge-page-aligned pages straight from the kernel. Heap memory that
// was touched before stays in small pages whatever we advise, and on virtual
// machines that fill shadow page tables a small-page fault costs nearly as
// much as zeroing a whole huge page.
void* map_huge(std::size_t size) {
    const std::size_t span = size + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + span;
    if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    auto* p = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    ::madvise(p, size, MADV_HUGEPAGE);  // advice only; failure changes nothing
#endif
    return p;
}
#endif

}  // namespace

void* allocate_big(std::size_t bytes, bool zeroed) {
#if defined(__linux__)
    if (bytes >= kMapped) return map_huge(mapped_size(bytes));  // fresh mappings are zero already
#endif
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    if (zeroed) std::memset(p, 0, bytes);
    return p;
}

void free_big(void* p, [[maybe_unused]] std::size_t bytes) {
    if (!p) return;
#if defined(__linux__)
    if (bytes >= kMapped) {
        ::munmap(p, mapped_size(bytes));
        return;
    }
#endif
    std::free(p);
}

}  // namespace formats::xls_writer
