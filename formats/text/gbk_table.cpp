#include "formats/text/gbk_table.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace formats::detail {

namespace {

// Every single byte and every lead-and-trail pair, decoded by iconv itself, so
// that the table accepts and refuses exactly what iconv does.
struct GbkTable {
    struct Entry {
        std::uint8_t len = 0;  // 0: iconv refuses these bytes
        char utf8[3] = {};
    };
    Entry single[256];
    bool lead[256] = {};        // a byte iconv wants a second byte for
    std::vector<Entry> pair;    // indexed by lead << 8 | trail
    bool ascii_as_is = true;    // bytes below 0x80 stand for themselves
    std::size_t widest = 0;     // most output bytes for one input byte, times two
};

enum class Outcome { Decoded, Refused, Incomplete, Unfit };

// Decodes `in` whole with iconv into `e`; Unfit when the result does not fit an Entry.
Outcome ask_iconv(iconv_t cd, const unsigned char* in, std::size_t n, GbkTable::Entry& e) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char src[2];
    std::memcpy(src, in, n);
    char dst[8];
    char* src_p = src;
    char* dst_p = dst;
    std::size_t src_left = n, dst_left = sizeof dst;
    if (iconv(cd, &src_p, &src_left, &dst_p, &dst_left) == static_cast<std::size_t>(-1)) {
        if (errno == EILSEQ && src_left == n) return Outcome::Refused;
        if (errno == EINVAL && src_left == n) return Outcome::Incomplete;
        return Outcome::Unfit;
    }
    const std::size_t len = sizeof dst - dst_left;
    if (len == 0 || len > sizeof e.utf8) return Outcome::Unfit;
    e.len = static_cast<std::uint8_t>(len);
    std::memcpy(e.utf8, dst, len);
    return Outcome::Decoded;
}

std::unique_ptr<GbkTable> build_table() {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto t = std::make_unique<GbkTable>();
    bool fit = true;
    for (unsigned b = 0; b < 256 && fit; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        const Outcome o = ask_iconv(cd, &byte, 1, t->single[b]);
        t->lead[b] = o == Outcome::Incomplete;
        fit = o != Outcome::Unfit;
        if (b < 0x80 && !(t->single[b].len == 1 && t->single[b].utf8[0] == static_cast<char>(b)))
            t->ascii_as_is = false;
        t->widest = std::max<std::size_t>(t->widest, 2 * t->single[b].len);
    }
    if (fit) t->pair.resize(std::size_t{256} * 256);
    for (unsigned lead = 0; lead < 256 && fit; ++lead) {
        if (!t->lead[lead]) continue;
        for (unsigned trail = 0; trail < 256 && fit; ++trail) {
            const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            GbkTable::Entry& e = t->pair[lead << 8 | trail];
            // A pair iconv still finds incomplete would need a longer sequence than the table holds.
            const Outcome o = ask_iconv(cd, bytes, 2, e);
            fit = o == Outcome::Decoded || o == Outcome::Refused;
            t->widest = std::max<std::size_t>(t->widest, e.len);
        }
    }
    iconv_close(cd);
    if (!fit) return nullptr;
    return t;
}

const GbkTable* table() {
    static const std::unique_ptr<GbkTable> built = build_table();
    return built.get();
}

bool eight_ascii(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return (w & 0x8080808080808080u) == 0;
}

void put(char*& out, const GbkTable::Entry& e) {
    std::memcpy(out, e.utf8, sizeof e.utf8);
    out += e.len;
}

}  // namespace

std::optional<GbkOutcome> decode_gbk_with_table(std::string_view bytes) {
    const GbkTable* t = table();
    if (!t) return std::nullopt;
    GbkOutcome result;
    // Room for the worst case, plus the slack that put() copies past the end.
    result.text.resize((bytes.size() * t->widest + 1) / 2 + sizeof(GbkTable::Entry::utf8));
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    const unsigned char* p = begin;
    char* out = result.text.data();
    // At the top of the loop no lead byte is pending: a pair is always taken
    // whole, so a trail byte in the ASCII range never reaches the fast path.
    while (p < end) {
        if (t->ascii_as_is && end - p >= 8 && eight_ascii(p)) {
            std::memcpy(out, p, 8);
            p += 8;
            out += 8;
            continue;
        }
        const unsigned c = *p;
        if (t->single[c].len) {
            put(out, t->single[c]);
            ++p;
            continue;
        }
        if (t->lead[c] && end - p >= 2 && t->pair[c << 8 | p[1]].len) {
            put(out, t->pair[c << 8 | p[1]]);
            p += 2;
            continue;
        }
        result.bad_offset = static_cast<std::size_t>(p - begin);
        result.text.clear();
        return result;
    }
    result.text.resize(static_cast<std::size_t>(out - result.text.data()));
    result.decoded = true;
    return result;
}

}  // namespace formats::detail
