/*
 * Checks UTF-8 and converts text in code pages or UTF-16 to UTF-8. Code page decoding is strict:
 * it gives the whole text or nothing, with the offset of the first bad byte if the caller asks for
 * it. UTF-8 input is just validated, GBK and GB18030 try the table decoder first, and the rest
 * goes through iconv in chunks. The lossy and UTF-16 functions cannot fail: one drops bad bytes,
 * the other replaces lone surrogates.
 */
#include "formats/text_decode.h"

#include "formats/text/gbk_table.h"

#ifdef _WIN32
#include "formats/text/windows_iconv.h"
#else
#include <iconv.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace formats {

namespace {

// The callers here take 0 to mean that no valid sequence starts at i, and any other result as the
// number of bytes to step over.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    char32_t cp;
    return decode_utf8(s, i, cp);
}

// On Windows these names go to code_page_named, so a name added here must be in its list or have
// the form CP and a number, as CP949 has.
std::string iconv_name(int codepage) {
    switch (codepage) {
        case 936: return "GBK";
        case 950: return "BIG5";
        case 932: return "SHIFT_JIS";
        case 949: return "CP949";
        case 10000: return "MACINTOSH";
        case 367: return "ASCII";
        case 20127: return "ASCII";
        case 54936: return "GB18030";
        case 65001: return "UTF-8";
        default: return "CP" + std::to_string(codepage);
    }
}

}  // namespace

std::size_t utf8_valid_up_to(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Markup and numbers are ASCII: eight such bytes are checked at once.
        if (bytes.size() - i >= 8) {
            // Copied with memcpy because the position need not be aligned for a 64-bit read. The
            // mask picks the top bit of each byte, which is clear in ASCII.
            std::uint64_t w;
            std::memcpy(&w, bytes.data() + i, sizeof w);
            if ((w & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t n = utf8_sequence(bytes, i);
        if (n == 0) break;
        i += n;
    }
    return i;
}

bool is_valid_utf8(std::string_view bytes) { return utf8_valid_up_to(bytes) == bytes.size(); }

// Bad bytes leave no mark: "a", a stray byte and "b" give "ab". Stepping one byte at a time lets a
// valid sequence right after a bad byte survive.
std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8_sequence(bytes, i);
        if (n == 0) {
            ++i;
            continue;
        }
        out.append(bytes.substr(i, n));
        i += n;
    }
    return out;
}

// bad_offset may be null. It is written when bytes are refused, but not on success or when no
// converter can be opened.
std::optional<std::string> decode_codepage(std::string_view bytes, int codepage, std::size_t* bad_offset) {
    if (codepage == 65001) {
        if (is_valid_utf8(bytes)) return std::string(bytes);
        if (bad_offset) {
            std::size_t i = 0;
            while (i < bytes.size() && utf8_sequence(bytes, i)) i += utf8_sequence(bytes, i);
            *bad_offset = i;
        }
        return std::nullopt;
    }
    if (codepage == 936 || codepage == 54936) {
        auto gbk = codepage == 936 ? detail::decode_gbk_with_table(bytes) : detail::decode_gb18030_with_table(bytes);
        // Without a table, control falls through to the iconv loop below; a refusal by the table
        // is final.
        if (gbk) {
            if (gbk->decoded) return std::move(gbk->text);
            if (bad_offset) *bad_offset = gbk->bad_offset;
            return std::nullopt;
        }
    }
    iconv_t cd = iconv_open("UTF-8", iconv_name(codepage).c_str());
    // A code page that iconv does not know is read as Windows-1252 instead of failing at once.
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-8", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Converted a chunk at a time so that no oversized output buffer is
    // zero-filled up front; GBK text grows by half at most in UTF-8.
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    // iconv moves in and in_left past what it has converted, so the next turn resumes there. The
    // cast is for its signature; the input is not written to.
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    std::optional<std::string> result;
    char chunk[16384];
    for (;;) {
        char* dst = chunk;
        std::size_t dst_left = sizeof chunk;
        const std::size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
        // Saved at once, since the append below may allocate and change errno.
        const int err = errno;
        out.append(chunk, sizeof chunk - dst_left);
        if (rc != static_cast<std::size_t>(-1)) {
            result = std::move(out);
            break;
        }
        // The chunk is full, which is no error: its contents are already in out, so it can be
        // reused.
        if (err == E2BIG) continue;
        // With 10 bytes given and 4 not consumed, the offset is 6.
        if (bad_offset) *bad_offset = bytes.size() - in_left;
        break;  // EILSEQ or EINVAL: strict decoding fails
    }
    iconv_close(cd);
    return result;
}

void append_utf8(std::string& out, char32_t cp) {
    char buf[4];
    out.append(buf, encode_utf8(cp, buf));
}

namespace {

// units counts 16-bit units, so data must hold twice as many bytes. Reading byte by byte needs no
// alignment and does not depend on the machine's byte order.
template <bool kBigEndian>
std::string utf16_to_utf8(const unsigned char* data, std::size_t units) {
    const auto unit = [&](std::size_t i) -> char32_t {
        return kBigEndian ? data[2 * i] << 8 | data[2 * i + 1] : data[2 * i] | data[2 * i + 1] << 8;
    };
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char32_t lo = unit(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step of i skips
                // the low half.
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        // A surrogate without its partner becomes U+FFFD. The unit after it is still read on its
        // own, so D83D 0041 gives U+FFFD and "A".
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        append_utf8(out, u);
    }
    return out;
}

}  // namespace

std::string utf16le_to_utf8(const unsigned char* data, std::size_t units) { return utf16_to_utf8<false>(data, units); }

std::string utf16be_to_utf8(const unsigned char* data, std::size_t units) { return utf16_to_utf8<true>(data, units); }

}  // namespace formats
