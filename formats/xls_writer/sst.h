#pragma once
// The shared string table: every distinct text of the workbook, stored once,
// so that a cell holding text costs only a 4-byte index. Strings are kept and
// looked up in the UTF-8 they arrive in; the BIFF8 form (UTF-16 or one byte per
// character) is made once per distinct string, when the table is written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xls_writer/big_buffer.h"
#include "formats/xls_writer/biff_records.h"

namespace formats::xls_writer {

class SharedStrings {
public:
    SharedStrings() = default;
    SharedStrings(const SharedStrings&) = delete;
    SharedStrings& operator=(const SharedStrings&) = delete;

    // The table indices of `n` texts (at most kMaxBatch), each added when new.
    // The texts must have passed text_too_long().
    static constexpr std::size_t kMaxBatch = 64;
    void intern_batch(const std::string_view* texts, std::size_t n, std::uint32_t* indices);

    std::size_t size() const { return count_; }

    // Calls `visit` with every string, in index order.
    template <class Visit>
    void for_each(Visit visit) const {
        for (std::size_t c = 0; c < chunks_.size(); ++c) {
            const std::uint8_t* p = chunks_[c].get();
            const std::uint8_t* end = p + (c < chunk_ends_.size() ? chunk_ends_[c] : chunk_used_);
            while (p < end) {
                const std::string_view text = text_at(p);
                visit(text);
                p += stored_size(text.size());
            }
        }
    }

private:
    // Each string is kept as its table index (4 bytes), its byte count (2
    // bytes, or 4 with the top bit of the first two set) and its bytes, so that
    // a lookup touches the table slot and the string and nothing else. Chunks
    // never move, and no string straddles two of them.
    static constexpr unsigned kChunkBits = 21;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
    static constexpr std::size_t kMaxChunks = (std::size_t{1} << (32 - kChunkBits)) - 1;

    const std::uint8_t* at(std::uint32_t where) const {
        return chunks_[where >> kChunkBits].get() + (where & (kChunkSize - 1));
    }
    static std::string_view text_at(const std::uint8_t* p);
    static std::size_t stored_size(std::size_t bytes);
    std::uint32_t find_or_add(std::string_view text, std::uint32_t hash);
    std::uint32_t append(std::string_view utf8);  // returns where the string went
    void grow_table();

    std::vector<BigBuffer<std::uint8_t>> chunks_;
    std::size_t chunk_used_ = kChunkSize;
    std::vector<std::uint32_t> chunk_ends_;  // the bytes used in every chunk but the last
    std::size_t count_ = 0;
    // The first table fills one huge page: growing through small tables costs
    // more in page faults than the lookups it would save.
    static constexpr std::size_t kFirstTable = (std::size_t{2} << 20) / sizeof(std::uint64_t);
    // Open addressing; 0 = free, else the string's 32-bit hash above where it
    // is kept (chunk number << kChunkBits | offset) + 1, so that probing and
    // growing rarely touch the strings.
    BigBuffer<std::uint64_t> table_;
    std::size_t table_size_ = 0;
};

// Whether `utf8` is longer than a BIFF8 string can be.
bool text_too_long(std::string_view utf8);

// A string in the form BIFF8 stores it.
// ASCII text, the most common, is its own one-byte form and is not copied.
struct XlString {
    std::string_view ascii;  // the text itself when it is all ASCII, else empty
    std::u16string units;    // otherwise, the UTF-16 code units
    bool wide = false;       // some character is above U+00FF: two bytes each
    std::size_t size() const { return ascii.empty() ? units.size() : ascii.size(); }
};
void to_xl_string(std::string_view utf8, XlString& out);

// Writes SST (split over CONTINUE records) and its EXTSST index.
// `total_refs` is the number of cells that refer to the table.
void write_sst(BiffStream& out, const SharedStrings& strings, std::uint32_t total_refs);

}  // namespace formats::xls_writer
