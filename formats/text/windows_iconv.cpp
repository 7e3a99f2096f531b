/*
 * Supplies the iconv calls on Windows, with UTF-8 as the sole target, on top of
 * MultiByteToWideChar. The descriptor is the code page number itself, so there is no memory to own
 * and no state between calls. iconv converts one character at a time and moves the caller's
 * pointers after the character is written, so on an error they stand at the first unconverted
 * byte. Callers rely on that to resume after E2BIG and to compute offsets.
 */
#ifdef _WIN32
#include "formats/text/windows_iconv.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "formats/text_decode.h"

namespace {

constexpr UINT kGb18030 = 54936;

// Names match in upper case as listed; "CP1252" gives 1252 through the number. Returns 0 for an
// unknown name.
UINT code_page_named(std::string_view name) {
    struct Named {
        std::string_view name;
        UINT code_page;
    };
    static constexpr Named kNames[] = {{"GBK", 936},        {"BIG5", 950},   {"SHIFT_JIS", 932},
                                       {"MACINTOSH", 10000}, {"ASCII", 20127}, {"GB18030", kGb18030},
                                       {"UTF-8", CP_UTF8}};
    for (const Named& n : kNames)
        if (n.name == name) return n.code_page;
    if (name.starts_with("CP") && name.size() > 2) {
        char* end = nullptr;
        // strtoul needs a terminating NUL, which is there because the name comes from the C string
        // given to iconv_open.
        const unsigned long value = std::strtoul(name.data() + 2, &end, 10);
        if (*end == '\0' && value > 0 && value < 65536) return static_cast<UINT>(value);
    }
    return 0;
}

// The length of the sequence that starts with `p`, with `left` bytes at hand.
std::size_t sequence_length(UINT cp, const unsigned char* p, std::size_t left) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    // A stray trail byte counts as 1 and is left for the conversion to refuse.
    if (cp == CP_UTF8) return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (cp == kGb18030) {
        if (c == 0x80 || c == 0xFF) return 1;
        // A digit as second byte marks a four-byte sequence. A lone lead byte at the end gives 2,
        // more than is left, so iconv reports it as incomplete.
        return left >= 2 && p[1] >= 0x30 && p[1] <= 0x39 ? 4 : 2;
    }
    return ::IsDBCSLeadByteEx(cp, c) ? 2 : 1;
}

}  // namespace

iconv_t iconv_open(const char* to, const char* from) {
    const UINT cp = code_page_named(from);
    if (std::string_view(to) != "UTF-8" || cp == 0 || !::IsValidCodePage(cp)) return reinterpret_cast<iconv_t>(-1);
    return reinterpret_cast<iconv_t>(static_cast<std::uintptr_t>(cp));
}

std::size_t iconv(iconv_t cd, char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
    // A call without input asks for a reset, and there is no state to reset.
    if (!in || !*in) return 0;
    const auto cp = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cd));
    while (*in_left > 0) {
        const auto* p = reinterpret_cast<const unsigned char*>(*in);
        const std::size_t n = sequence_length(cp, p, *in_left);
        if (n > *in_left) {
            // The table builder in gbk_table.cpp recognises lead bytes by this code, so it must
            // stay distinct from EILSEQ.
            errno = EINVAL;
            return static_cast<std::size_t>(-1);
        }
        wchar_t wide[2];
        const int units = ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, *in, static_cast<int>(n), wide, 2);
        char32_t code = wide[0];
        // Two units count as one character just when they form a surrogate pair.
        bool defined = units == 1;
        if (units == 2 && wide[0] >= 0xD800 && wide[0] < 0xDC00 && wide[1] >= 0xDC00 && wide[1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[1] - 0xDC00);
            defined = true;
        }
        // A code page without a strict mode answers U+FFFD or '?' for bytes it lacks.
        if (defined && (code == 0xFFFD || (code == u'?' && !(n == 1 && p[0] == '?')))) defined = false;
        if (!defined) {
            errno = EILSEQ;
            return static_cast<std::size_t>(-1);
        }
        char utf8[4];
        const std::size_t len = formats::encode_utf8(code, utf8);
        // Tested before anything is written or consumed, so the caller can empty its buffer and
        // call again.
        if (len > *out_left) {
            errno = E2BIG;
            return static_cast<std::size_t>(-1);
        }
        std::memcpy(*out, utf8, len);
        *out += len;
        *out_left -= len;
        *in += n;
        *in_left -= n;
    }
    return 0;
}

int iconv_close(iconv_t) { return 0; }
#endif
