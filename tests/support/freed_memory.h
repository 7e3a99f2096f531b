#pragma once
// Finds secrets left behind in freed memory. Linking this file replaces the
// program's operator new and delete: while a watch lives, every block freed
// through operator delete is searched for its text first.
#include <cstddef>
#include <string_view>

namespace testing_support {

class FreedMemoryWatch {
public:
    // `needle`: at most 63 bytes.
    explicit FreedMemoryWatch(std::string_view needle);
    ~FreedMemoryWatch();
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    // The blocks freed so far that still held the text, and all blocks freed.
    std::size_t found() const;
    std::size_t freed() const;
};

}  // namespace testing_support
