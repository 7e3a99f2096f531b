#pragma once
// Key material: buffers and cipher states that are zeroed when they die, so
// that nothing derived from a password outlives the file it opened.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "formats/password.h"

namespace formats::crypto {

using Bytes = std::span<const std::uint8_t>;

inline Bytes bytes_of(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// A fixed-size byte buffer on the heap. It never grows, so no reallocation
// leaves an unzeroed copy behind.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::size_t size) : data_(size ? new std::uint8_t[size]() : nullptr), size_(size) {}
    explicit Secret(Bytes b) : Secret(b.size()) {
        for (std::size_t i = 0; i < b.size(); ++i) data_[i] = b[i];
    }
    Secret(Secret&& o) noexcept : data_(std::move(o.data_)), size_(o.size_) { o.size_ = 0; }
    Secret& operator=(Secret&& o) noexcept {
        if (this != &o) {
            clear();
            data_ = std::move(o.data_);
            size_ = o.size_;
            o.size_ = 0;
        }
        return *this;
    }
    ~Secret() { clear(); }

    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::uint8_t& operator[](std::size_t i) { return data_[i]; }
    std::uint8_t operator[](std::size_t i) const { return data_[i]; }
    operator Bytes() const { return {data_.get(), size_}; }
    // Keeps the first `n` bytes; the rest is zeroed at once.
    void shrink(std::size_t n) {
        if (n >= size_) return;
        wipe_memory(data_.get() + n, size_ - n);
        size_ = n;
    }

private:
    void clear() noexcept {
        if (data_) wipe_memory(data_.get(), size_);
        data_.reset();
        size_ = 0;
    }
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

// A nettle context (a plain struct) that zeroes itself when it goes out of
// scope: it holds the expanded key or the running hash state.
template <class Ctx>
struct Wiped : Ctx {
    Wiped() : Ctx() {}
    ~Wiped() { wipe_memory(static_cast<Ctx*>(this), sizeof(Ctx)); }
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;
};

// The password as the binary formats hash it: UTF-16LE, without terminator.
Secret utf16le(const Password& password);

// The password as XOR obfuscation takes it: one byte per UTF-16 unit, its low
// byte unless that is zero, at most 15 of them.
Secret single_bytes(const Password& password);

}  // namespace formats::crypto
