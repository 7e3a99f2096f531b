/*
 * Keeps each distinct text once and gives callers references that are resolved to table indices
 * later. intern() encodes a text into key_, queues it with its hash and returns a reference;
 * settle() runs the queue through find_or_add(), which probes the hash table and calls append()
 * for a new string. Encoded bytes go into fixed-size chunks, and where_ maps an index to its place
 * there. settle() has to follow the last intern(), since index_of() gives only a placeholder for a
 * text still queued.
 */
#include "formats/writer/sst.h"

#include <cstring>
#include <functional>
#include <stdexcept>

#include "formats/writer/xl_text.h"

namespace formats::xls_writer {

namespace {

std::uint32_t hash_bytes(const std::vector<std::uint8_t>& key) {
    const std::size_t h =
        std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
    // Folds the high half in, so that all 64 bits of the hash count.
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

bool is_ascii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

const std::uint8_t* SharedStrings::stored(std::uint32_t index) const {
    // The upper 11 bits are the chunk, the lower 21 the offset: 0x200005 is byte 5 of chunk 1.
    const std::uint32_t w = where_[index];
    return chunks_[w >> kChunkBits].get() + (w & (kChunkSize - 1));
}

std::size_t SharedStrings::stored_size(const std::uint8_t* p) const {
    const std::size_t units = p[0] | (p[1] << 8);
    return 3 + units * (p[2] ? 2 : 1);
}

SharedStrings::View SharedStrings::get(std::uint32_t index) const {
    const std::uint8_t* p = stored(index);
    return {static_cast<std::uint16_t>(p[0] | (p[1] << 8)), p[2] != 0, p + 3};
}

// Equal texts must yield equal bytes, as find_or_add() compares nothing else; hence the width
// follows from the characters alone. "AB" becomes 02 00 00 41 42.
void SharedStrings::encode(std::string_view utf8) {
    key_.clear();
    if (is_ascii(utf8)) {
        if (utf8.size() > kMaxTextUnits) throw std::runtime_error("文本长度超过 .xls 格式上限 32767 个字符");
        key_.push_back(static_cast<std::uint8_t>(utf8.size() & 0xFF));
        key_.push_back(static_cast<std::uint8_t>(utf8.size() >> 8));
        key_.push_back(0);
        key_.insert(key_.end(), utf8.begin(), utf8.end());
        return;
    }
    utf8_to_utf16(utf8, units_);
    if (units_.size() > kMaxTextUnits) throw std::runtime_error("文本长度超过 .xls 格式上限 32767 个字符");
    const bool wide = !all_below_256(units_.data(), units_.size());
    key_.resize(3 + units_.size() * (wide ? 2 : 1));
    key_[0] = static_cast<std::uint8_t>(units_.size() & 0xFF);
    key_[1] = static_cast<std::uint8_t>(units_.size() >> 8);
    key_[2] = wide ? 1 : 0;
    std::uint8_t* out = key_.data() + 3;
    for (char16_t u : units_) {
        *out++ = static_cast<std::uint8_t>(u & 0xFF);
        if (wide) *out++ = static_cast<std::uint8_t>(u >> 8);
    }
}

std::uint32_t SharedStrings::intern(std::string_view utf8) {
    encode(utf8);
    if (index_of_ref_.size() >= 0xFFFFFFFFu) throw std::runtime_error("文本单元格的数量超过本程序的上限");
    const auto ref = static_cast<std::uint32_t>(index_of_ref_.size());
    // Holds the place of this reference until settle() writes the real index. A repeated text gets
    // a new reference each time.
    index_of_ref_.push_back(0);
    queue_.push_back({ref, hash_bytes(key_), static_cast<std::uint32_t>(queue_keys_.size()),
                      static_cast<std::uint32_t>(key_.size())});
    queue_keys_.insert(queue_keys_.end(), key_.begin(), key_.end());
    if (queue_.size() >= kQueueLength || queue_keys_.size() >= kQueueBytes) settle();
    return ref;
}

// Grows first, as if every queued text were new, so the table stays at most half full and is not
// replaced between the prefetches and the probes. With 300 strings stored and 256 queued, 2 * 556
// = 1112 exceeds 1024 slots and the table doubles to 2048.
void SharedStrings::settle() {
    if (queue_.empty()) return;
    while ((where_.size() + queue_.size()) * 2 > table_size_) grow_table();
    const std::size_t mask = table_size_ - 1;
    for (const auto& q : queue_) __builtin_prefetch(&table_[q.hash & mask]);
    for (const auto& q : queue_) index_of_ref_[q.ref] = find_or_add(q.hash, queue_keys_.data() + q.offset, q.size);
    queue_.clear();
    queue_keys_.clear();
}

std::uint32_t SharedStrings::find_or_add(std::uint32_t hash, const std::uint8_t* key, std::size_t size) {
    const std::size_t mask = table_size_ - 1;
    // Linear probing; it ends because settle() leaves free slots.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = table_[slot];
        if (entry == 0) {
            const std::uint32_t index = append(key, size);
            // Index + 1 keeps the entry nonzero: hash 0 with index 0 would otherwise look like a
            // free slot.
            table_[slot] = (std::uint64_t{hash} << 32) | (index + 1);
            return index;
        }
        if (entry >> 32 != hash) continue;
        const auto index = static_cast<std::uint32_t>(entry) - 1;
        const std::uint8_t* p = stored(index);
        if (stored_size(p) == size && std::memcmp(p, key, size) == 0) return index;
    }
}

std::uint32_t SharedStrings::append(const std::uint8_t* key, std::size_t size) {
    if (where_.size() >= 0x7FFFFFFF) throw std::runtime_error("不同文本的数量超过 .xls 格式上限");
    // chunk_used_ starts at kChunkSize, so the first string opens a chunk too. The longest
    // encoding, 3 + 2 * 32767 = 65537 bytes, fits in an empty chunk.
    if (chunk_used_ + size > kChunkSize) {
        // A where_ entry has 32 - 21 = 11 bits for the chunk number, which allows 2048 chunks of 2
        // MiB.
        if (chunks_.size() >= (std::size_t{1} << (32 - kChunkBits)))
            throw std::runtime_error("文本总量超过 .xls 文件能容纳的上限");
        chunks_.push_back(make_big_buffer<std::uint8_t>(kChunkSize, false));
        chunk_used_ = 0;
    }
    std::memcpy(chunks_.back().get() + chunk_used_, key, size);
    where_.push_back(static_cast<std::uint32_t>(((chunks_.size() - 1) << kChunkBits) | chunk_used_));
    chunk_used_ += size;
    return static_cast<std::uint32_t>(where_.size() - 1);
}

void SharedStrings::grow_table() {
    const std::size_t size = table_size_ == 0 ? 1024 : table_size_ * 2;
    auto bigger = make_big_buffer<std::uint64_t>(size, true);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < table_size_; ++i) {
        const std::uint64_t entry = table_[i];
        if (entry == 0) continue;
        // Entries are already distinct, so the stored hash is enough to place them and no text is
        // compared.
        std::size_t slot = (entry >> 32) & mask;
        while (bigger[slot] != 0) slot = (slot + 1) & mask;
        bigger[slot] = entry;
    }
    table_ = std::move(bigger);
    table_size_ = size;
}

}  // namespace formats::xls_writer
