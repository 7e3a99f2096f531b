#pragma once
// Strings of BIFF records: the BIFF8 Unicode form that may run on into
// CONTINUE records, and the 8-bit form of BIFF5/7 in the file's code page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats::xls {

// The data of one record and of the CONTINUE records that follow it, read as
// one run of bytes, except that where a string's characters go on into the
// next CONTINUE, that record opens with a fresh option byte saying whether
// they go on in 8 or 16 bits. Reads past the end fail and read nothing more.
class ContinuedData {
public:
    ContinuedData(const std::string_view* segments, std::size_t count) : segs_(segments), count_(count) {}

    bool at_end();
    bool u8(std::uint8_t& v);
    bool u16(std::uint16_t& v);
    bool u32(std::uint32_t& v);
    bool skip(std::size_t n);
    // `count` characters, first in the width `high_byte` gives, appended as UTF-8.
    bool chars(std::size_t count, bool high_byte, std::string& out);
    // `count` bytes as they stand (8-bit strings).
    bool bytes(std::size_t count, std::string& out);

private:
    std::size_t avail() const { return seg_ < count_ ? segs_[seg_].size() - pos_ : 0; }
    const char* here() const { return segs_[seg_].data() + pos_; }
    bool next_segment();
    bool fixed(std::size_t n, unsigned char* dst);

    const std::string_view* segs_;
    std::size_t count_;
    std::size_t seg_ = 0;
    std::size_t pos_ = 0;
};

// A BIFF8 string: a character count (2 bytes, or 1 when `short_count`), an
// option byte, then the characters; rich-text runs and phonetic data are
// skipped. False when the data ends early (`out` then holds what was read).
bool read_unicode_string(ContinuedData& d, bool short_count, std::string& out);

// A BIFF5/7 string: a count (2 bytes, or 1 when `short_count`) and that many
// bytes in `codepage`.
bool read_byte_string(ContinuedData& d, bool short_count, int codepage, std::string& out);

// Bytes in a Windows code page as UTF-8; bytes the code page cannot decode
// fall back to Latin-1 so that no text is lost.
std::string decode_8bit(std::string_view bytes, int codepage);

// The shared string table, from the SST record and its CONTINUE records. Its
// counts are not trusted: strings are read while data lasts.
std::vector<std::string> read_sst(const std::vector<std::string_view>& segments);

}  // namespace formats::xls
