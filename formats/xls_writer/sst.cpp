/*
 * Interns cell texts into append-only chunks, with a hash table holding positions into them, and
 * converts texts to their BIFF8 form. A batch first grows the table as far as it could need, then
 * hashes, prefetches and looks up each text. A lookup either returns the index stored in front of
 * an equal string or appends the text under the next index. Chunks, table and count change
 * together, so indices follow the order in which texts were first seen.
 */
#include "formats/xls_writer/sst.h"

#include <cstring>
#include <stdexcept>

#include "formats/cell.h"
#include "formats/utf16.h"

namespace formats::xls_writer {

namespace {

// Copying through memcpy lets p have any alignment.
std::uint64_t load64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A multiply-and-fold hash over 8-byte words: cell texts are short, and the
// table lookup is the per-cell cost of every text cell.
std::uint32_t hash_text(std::string_view s) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15u;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size();
    // The length seeds the hash because the tail is padded with zeros: otherwise "a" and "a"
    // followed by a zero byte would hash alike.
    std::uint64_t h = n * kMul;
    for (; n >= 8; n -= 8, p += 8) h = (h ^ load64(p)) * kMul, h ^= h >> 29;
    if (n > 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        h = (h ^ tail) * kMul;
    }
    // Slots are taken from the low bits, while multiplication carries differences upwards, so the
    // high half is folded back down.
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93u;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

bool is_ascii(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size();
    for (; n >= 8; n -= 8, p += 8)
        if (load64(p) & 0x8080808080808080u) return false;
    unsigned char high = 0;
    while (n--) high |= *p++;
    return high < 0x80;
}

// Lengths from 0x8000 need the long form, since the top bit of the second byte marks it.
std::size_t header_size(std::size_t bytes) { return bytes < 0x8000 ? 2 : 4; }

}  // namespace

// UTF-16 units of valid UTF-8 never exceed its bytes, so only long text needs counting.
bool text_too_long(std::string_view utf8) {
    return utf8.size() > kMaxCellTextUnits && utf16_shape(utf8).units > kMaxCellTextUnits;
}

std::string_view SharedStrings::text_at(const std::uint8_t* p) {
    p += 4;  // the index
    // A length of 0x12345 is stored as 01 80 45 23: the first pair reads 0x8001, the flag is
    // masked off, and 1 << 16 joins 0x2345.
    std::size_t n = p[0] | (p[1] << 8);
    if (n & 0x8000) {
        n = ((n & 0x7FFF) << 16) | p[2] | (p[3] << 8);
        return {reinterpret_cast<const char*>(p + 4), n};
    }
    return {reinterpret_cast<const char*>(p + 2), n};
}

std::size_t SharedStrings::stored_size(std::size_t bytes) { return 4 + header_size(bytes) + bytes; }

// Three passes over the batch: hash and fetch the table slots, fetch the
// strings those slots name, then compare and add. Each pass finds in cache
// what the one before asked for.
void SharedStrings::intern_batch(const std::string_view* texts, std::size_t n, std::uint32_t* indices) {
    while ((count_ + n) * 2 > table_size_) grow_table();
    // The table size is a power of two, so the mask replaces a modulo. Even if all n texts are
    // new, the table stays at most half full.
    const std::size_t mask = table_size_ - 1;
    std::uint32_t hashes[kMaxBatch];
    for (std::size_t i = 0; i < n; ++i) {
        hashes[i] = hash_text(texts[i]);
        __builtin_prefetch(&table_[hashes[i] & mask]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t entry = table_[hashes[i] & mask];
        if (entry != 0 && entry >> 32 == hashes[i]) __builtin_prefetch(at(static_cast<std::uint32_t>(entry) - 1));
    }
    // Adding in order lets a repeat within the batch find the copy just added.
    for (std::size_t i = 0; i < n; ++i) indices[i] = find_or_add(texts[i], hashes[i]);
}

// Needs at least one free slot, or the probe for a new text would not end.
std::uint32_t SharedStrings::find_or_add(std::string_view text, std::uint32_t hash) {
    const std::size_t mask = table_size_ - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = table_[slot];
        if (entry == 0) {
            const std::uint32_t where = append(text);
            // The + 1 keeps an entry nonzero even for hash 0 at position 0. kMaxChunks leaves out
            // the last chunk number, so the sum cannot carry into the hash.
            table_[slot] = (std::uint64_t{hash} << 32) | (std::uint64_t{where} + 1);
            return static_cast<std::uint32_t>(count_ - 1);
        }
        if (entry >> 32 != hash) continue;
        const std::uint8_t* p = at(static_cast<std::uint32_t>(entry) - 1);
        if (text_at(p) == text) return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
    }
}

std::uint32_t SharedStrings::append(std::string_view text) {
    if (count_ >= 0x7FFFFFFF) throw std::runtime_error("不同文本的数量超过 .xls 格式上限");
    const std::size_t n = text.size();
    const std::size_t size = stored_size(n);
    // chunk_used_ starts at kChunkSize, so the very first append also allocates a chunk.
    if (chunk_used_ + size > kChunkSize) {
        if (chunks_.size() >= kMaxChunks) throw std::runtime_error("文本总量超过 .xls 文件能容纳的上限");
        if (!chunks_.empty()) chunk_ends_.push_back(static_cast<std::uint32_t>(chunk_used_));
        chunks_.push_back(make_big_buffer<std::uint8_t>(kChunkSize, false));
        chunk_used_ = 0;
    }
    const auto index = static_cast<std::uint32_t>(count_);
    std::uint8_t* p = chunks_.back().get() + chunk_used_;
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(index >> (8 * k));
    if (n < 0x8000) {
        p[4] = n & 0xFF;
        p[5] = static_cast<std::uint8_t>(n >> 8);
    } else {
        p[4] = (n >> 16) & 0xFF;
        p[5] = static_cast<std::uint8_t>(0x80 | (n >> 24));
        p[6] = n & 0xFF;
        p[7] = (n >> 8) & 0xFF;
    }
    std::memcpy(p + 4 + header_size(n), text.data(), n);
    // Offset 5 in chunk 3 gives 3 << 21 | 5 = 6291461.
    const auto where = static_cast<std::uint32_t>(((chunks_.size() - 1) << kChunkBits) | chunk_used_);
    chunk_used_ += size;
    ++count_;
    return where;
}

void SharedStrings::grow_table() {
    const std::size_t size = table_size_ == 0 ? kFirstTable : table_size_ * 2;
    auto bigger = make_big_buffer<std::uint64_t>(size, true);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < table_size_; ++i) {
        const std::uint64_t entry = table_[i];
        if (entry == 0) continue;
        // The stored hash gives the new slot without reading the string, and entries are already
        // distinct, so none are compared.
        std::size_t slot = (entry >> 32) & mask;
        while (bigger[slot] != 0) slot = (slot + 1) & mask;
        bigger[slot] = entry;
    }
    table_ = std::move(bigger);
    table_size_ = size;
}

void to_xl_string(std::string_view utf8, XlString& out) {
    out.wide = false;
    if (is_ascii(utf8)) {
        out.ascii = utf8;
        // size() falls back to units when ascii is empty, so units left from an earlier call would
        // give an empty text a length.
        out.units.clear();
        return;
    }
    out.ascii = {};
    utf8_to_utf16(utf8, out.units);
    // "é" (U+00E9) stays at one byte per character; "中" (U+4E2D) makes the whole string wide.
    out.wide = !all_below_256(out.units.data(), out.units.size());
}

}  // namespace formats::xls_writer
