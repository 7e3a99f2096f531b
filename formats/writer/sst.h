#pragma once
// The shared string table: every distinct text of the workbook, stored once in
// its BIFF8 form, so that a cell holding text costs only a 4-byte reference.
// Lookups are queued and settled in small batches: the table is probed with
// its slots prefetched, as one lookup at a time waits on memory for each.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/writer/big_buffer.h"
#include "formats/writer/biff_records.h"

namespace formats::xls_writer {

inline constexpr std::size_t kMaxTextUnits = 32767;

class SharedStrings {
public:
    SharedStrings() = default;
    SharedStrings(const SharedStrings&) = delete;
    SharedStrings& operator=(const SharedStrings&) = delete;

    // A reference to `utf8`, added to the table when new. Throws
    // std::runtime_error for text over 32767 UTF-16 units.
    std::uint32_t intern(std::string_view utf8);

    // Completes queued lookups; index_of, size and get see only settled strings.
    void settle();
    std::uint32_t index_of(std::uint32_t ref) const { return index_of_ref_[ref]; }

    std::size_t size() const { return where_.size(); }

    struct View {
        std::uint16_t units;  // character count in UTF-16 code units
        bool wide;            // stored two bytes per character
        const std::uint8_t* chars;
        char16_t unit(std::size_t i) const {
            return wide ? static_cast<char16_t>(chars[2 * i] | (chars[2 * i + 1] << 8)) : chars[i];
        }
    };
    View get(std::uint32_t index) const;

private:
    // Each string is kept as: 2-byte length, 1-byte wide flag, characters.
    // Chunks never move, and no string straddles two of them.
    static constexpr unsigned kChunkBits = 21;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;

    const std::uint8_t* stored(std::uint32_t index) const;
    std::size_t stored_size(const std::uint8_t* p) const;
    void encode(std::string_view utf8);
    std::uint32_t find_or_add(std::uint32_t hash, const std::uint8_t* key, std::size_t size);
    std::uint32_t append(const std::uint8_t* key, std::size_t size);
    void grow_table();

    struct Queued {
        std::uint32_t ref, hash, offset, size;  // key bytes live in queue_keys_
    };
    static constexpr std::size_t kQueueLength = 256;
    static constexpr std::size_t kQueueBytes = std::size_t{256} << 10;
    std::vector<Queued> queue_;
    std::vector<std::uint8_t> queue_keys_;
    std::vector<std::uint32_t> index_of_ref_;

    std::vector<BigBuffer<std::uint8_t>> chunks_;
    std::size_t chunk_used_ = kChunkSize;
    std::vector<std::uint32_t> where_;  // chunk number << kChunkBits | offset
    // Open addressing; 0 = free, else the string's 32-bit hash above index + 1,
    // so that probing and growing rarely touch the strings themselves.
    BigBuffer<std::uint64_t> table_;
    std::size_t table_size_ = 0;
    std::vector<std::uint8_t> key_;
    std::u16string units_;
};

// Writes SST (split over CONTINUE records) and its EXTSST index.
// `total_refs` is the number of cells that refer to the table.
void write_sst(BiffStream& out, const SharedStrings& strings, std::uint32_t total_refs);

}  // namespace formats::xls_writer
