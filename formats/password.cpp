#include "formats/password.h"

#include <cstring>

namespace formats {

void wipe_memory(void* p, std::size_t n) noexcept {
    if (!p || n == 0) return;
    // Stores through a volatile pointer, then a barrier that tells the
    // compiler the memory is read, so neither step may be optimised away.
    auto* v = static_cast<volatile unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) v[i] = 0;
#if defined(__GNUC__) || defined(__clang__)
    __asm__ __volatile__("" : : "r"(p) : "memory");
#endif
}

Password::Password(std::string_view utf8) : size_(utf8.size()) {
    data_ = new char[size_ + 1];
    if (size_) std::memcpy(data_, utf8.data(), size_);
    data_[size_] = '\0';
}

Password::Password(Password&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

Password& Password::operator=(Password&& other) noexcept {
    if (this != &other) {
        clear();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

Password::~Password() { clear(); }

void Password::clear() noexcept {
    if (data_) {
        wipe_memory(data_, size_ + 1);
        delete[] data_;
    }
    data_ = nullptr;
    size_ = 0;
}

}  // namespace formats
