/*
 * Reads BIFF strings out of data that a record and its CONTINUE records hold in pieces, and
 * returns them as UTF-8. ContinuedData is a cursor over those segments: fixed(), skip() and
 * bytes() cross a boundary as if it were not there, while chars() expects a fresh option byte
 * after it. read_unicode_string() and read_byte_string() take one string each from the cursor, and
 * read_sst() repeats the former until the data runs out. A false return means the data ended
 * early; characters read up to then are still appended to the output.
 */
#include "formats/xls/biff_string.h"

#include <algorithm>
#include <cstring>

#include "formats/text_decode.h"
#include "formats/xls/biff_records.h"

namespace formats::xls {

namespace {

// BIFF8 "compressed" characters are UTF-16 units whose high byte is zero.
void append_latin1(const char* p, std::size_t n, std::string& out) {
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two bytes cover U+0080 to U+00FF: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

// Option byte flags of a BIFF8 string.
constexpr std::uint8_t kHighByte = 0x01;
constexpr std::uint8_t kExtSt = 0x04;   // phonetic data follows the characters
constexpr std::uint8_t kRichSt = 0x08;  // formatting runs follow the characters

}  // namespace

bool ContinuedData::next_segment() {
    if (seg_ >= count_) return false;
    ++seg_;
    pos_ = 0;
    return seg_ < count_;
}

// Not a pure test: it moves the cursor past spent and empty segments. chars() must not use it, as
// it would step over a boundary unnoticed and take the option byte there for a character.
bool ContinuedData::at_end() {
    while (seg_ < count_ && avail() == 0) next_segment();
    return seg_ >= count_;
}

bool ContinuedData::fixed(std::size_t n, unsigned char* dst) {
    if (avail() >= n) {
        std::memcpy(dst, here(), n);
        pos_ += n;
        return true;
    }
    // The field may straddle a boundary, so at_end() steps on before each byte. No step follows
    // the last byte, which lets chars() still see a boundary that lies right there. On failure dst
    // may be partly filled.
    for (std::size_t i = 0; i < n; ++i) {
        if (at_end()) return false;
        dst[i] = static_cast<unsigned char>(*here());
        ++pos_;
    }
    return true;
}

bool ContinuedData::u8(std::uint8_t& v) { return fixed(1, &v); }

bool ContinuedData::u16(std::uint16_t& v) {
    unsigned char b[2];
    if (!fixed(2, b)) return false;
    v = le16(b);
    return true;
}

bool ContinuedData::u32(std::uint32_t& v) {
    unsigned char b[4];
    if (!fixed(4, b)) return false;
    v = le32(b);
    return true;
}

bool ContinuedData::skip(std::size_t n) {
    while (n > 0) {
        if (at_end()) return false;
        const std::size_t k = std::min(n, avail());
        pos_ += k;
        n -= k;
    }
    return true;
}

bool ContinuedData::bytes(std::size_t count, std::string& out) {
    while (count > 0) {
        if (at_end()) return false;
        const std::size_t k = std::min(count, avail());
        out.append(here(), k);
        pos_ += k;
        count -= k;
    }
    return true;
}

bool ContinuedData::chars(std::size_t count, bool high_byte, std::string& out) {
    if (count == 0) return true;
    std::size_t width = high_byte ? 2 : 1;
    if (avail() >= count * width) {  // the usual case: all in this record
        if (high_byte)
            out += utf16le_to_utf8(reinterpret_cast<const unsigned char*>(here()), count);
        else
            append_latin1(here(), count, out);
        pos_ += count * width;
        return true;
    }
    // The characters cross into CONTINUE records; gather them as UTF-16 so
    // that a pair of surrogates split by a boundary still joins up.
    std::string units;
    bool ok = true;
    while (count > 0) {
        if (avail() == 0) {
            if (!next_segment()) {
                ok = false;
                break;
            }
            // An empty segment has no option byte to read; go on to the next.
            if (avail() == 0) continue;
            // The option byte is repeated where characters resume and may change their width. With
            // 5 wide characters due and 6 bytes left, 3 are read here; a flag of 0 in the next
            // segment then means that the other 2 take one byte each.
            high_byte = (static_cast<unsigned char>(*here()) & kHighByte) != 0;
            width = high_byte ? 2 : 1;
            ++pos_;
            continue;
        }
        const std::size_t n = std::min(count, avail() / width);
        if (n == 0) {  // half a character before the boundary: not a valid split
            pos_ += avail();
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            units += here()[i * width];
            units += high_byte ? here()[i * width + 1] : '\0';
        }
        pos_ += n * width;
        count -= n;
    }
    // Runs after a failure too, so a cut-off string keeps the part that was read.
    out += utf16le_to_utf8(reinterpret_cast<const unsigned char*>(units.data()), units.size() / 2);
    return ok;
}

namespace {

// A string's character count: one byte in some records, two in most.
bool read_count(ContinuedData& d, bool short_count, std::size_t& count) {
    if (short_count) {
        std::uint8_t c;
        if (!d.u8(c)) return false;
        count = c;
        return true;
    }
    std::uint16_t c;
    if (!d.u16(c)) return false;
    count = c;
    return true;
}

}  // namespace

bool read_unicode_string(ContinuedData& d, bool short_count, std::string& out) {
    std::size_t count = 0;
    if (!read_count(d, short_count, count)) return false;
    std::uint8_t options;
    if (!d.u8(options)) return false;
    std::uint16_t runs = 0;
    std::uint32_t phonetic_bytes = 0;
    // Both sizes stand before the characters, though the data they measure comes after them.
    if ((options & kRichSt) && !d.u16(runs)) return false;
    if ((options & kExtSt) && !d.u32(phonetic_bytes)) return false;
    if (!d.chars(count, (options & kHighByte) != 0, out)) return false;
    // A formatting run takes 4 bytes, so 2 runs and 10 phonetic bytes make 18 to pass over.
    // Otherwise the next string of an SST would be read from the tail of this one.
    return d.skip(std::size_t{runs} * 4) && d.skip(phonetic_bytes);
}

bool read_byte_string(ContinuedData& d, bool short_count, int codepage, std::string& out) {
    std::size_t count = 0;
    if (!read_count(d, short_count, count)) return false;
    std::string raw;
    const bool ok = d.bytes(count, raw);
    // Decoded only once all segments are joined, so that a multi-byte character split by a
    // boundary stays whole.
    out += decode_8bit(raw, codepage);
    return ok;
}

std::string decode_8bit(std::string_view bytes, int codepage) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    // When decode_codepage() yields nothing, each byte is taken as the character U+0000 to U+00FF
    // of the same value.
    if (auto text = decode_codepage(bytes, codepage)) return *std::move(text);
    std::string out;
    append_latin1(bytes.data(), bytes.size(), out);
    return out;
}

// A string's position in the result is the index by which cells refer to it, so none may be
// dropped or reordered.
std::vector<std::string> read_sst(const std::vector<std::string_view>& segments) {
    std::vector<std::string> strings;
    ContinuedData d(segments.data(), segments.size());
    std::uint32_t total = 0, unique = 0;
    if (!d.u32(total) || !d.u32(unique)) return strings;
    std::size_t bytes = 0;
    for (auto s : segments) bytes += s.size();
    // Each string takes at least 3 bytes, whatever the count claims.
    strings.reserve(std::min<std::size_t>(unique, bytes / 3));
    // Goes by the data, not by the claimed count. Crossing a boundary between strings is right
    // here: a string that starts a segment begins with its own header, without an extra option
    // byte.
    while (!d.at_end()) {
        std::string s;
        const bool ok = read_unicode_string(d, false, s);
        strings.push_back(std::move(s));
        if (!ok) break;
    }
    return strings;
}

}  // namespace formats::xls
