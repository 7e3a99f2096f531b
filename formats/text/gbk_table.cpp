#include "formats/text/gbk_table.h"

#ifdef _WIN32
#include "formats/text/windows_iconv.h"
#else
#include <iconv.h>
#endif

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

// The sequences of GB18030 that GBK lacks, asked of iconv one at a time
// through a converter opened on first need: most files hold none.
class Gb18030Extras {
public:
    Gb18030Extras() = default;
    Gb18030Extras(const Gb18030Extras&) = delete;
    Gb18030Extras& operator=(const Gb18030Extras&) = delete;
    ~Gb18030Extras() {
        if (open_) iconv_close(cd_);
    }

    // Decodes the sequence at p into `out` (room for 4 bytes) and returns how
    // many bytes it took, or 0 when GB18030 has no such sequence either.
    std::size_t decode(const unsigned char* p, const unsigned char* end, char*& out) {
        const auto in = [](unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
        if (!in(p[0], 0x81, 0xFE) || end - p < 2) return 0;
        if (in(p[1], 0x30, 0x39)) {
            if (end - p < 4 || !in(p[2], 0x81, 0xFE) || !in(p[3], 0x30, 0x39)) return 0;
            // Four-byte sequences count through one linear range, each byte a
            // digit of its own base (126 or 10); from 90 30 81 30 on they map
            // straight onto the planes beyond the BMP.
            unsigned long linear = p[0] - 0x81u;
            linear = linear * 10 + (p[1] - 0x30u);
            linear = linear * 126 + (p[2] - 0x81u);
            linear = linear * 10 + (p[3] - 0x30u);
            constexpr unsigned long kFirstSupplementary = 189000;
            if (linear >= kFirstSupplementary) {
                const unsigned long cp = 0x10000 + (linear - kFirstSupplementary);
                if (cp > 0x10FFFF) return 0;
                out[0] = static_cast<char>(0xF0 | (cp >> 18));
                out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out[3] = static_cast<char>(0x80 | (cp & 0x3F));
                out += 4;
                return 4;
            }
            return ask(p, 4, out);
        }
        return ask(p, 2, out);
    }

private:
    std::size_t ask(const unsigned char* p, std::size_t n, char*& out) {
        if (!open_) {
            cd_ = iconv_open("UTF-8", "GB18030");
            if (cd_ == reinterpret_cast<iconv_t>(-1)) return 0;
            open_ = true;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char src[4];
        std::memcpy(src, p, n);
        char* src_p = src;
        char* dst_p = out;
        std::size_t src_left = n, dst_left = 4;
        if (iconv(cd_, &src_p, &src_left, &dst_p, &dst_left) == static_cast<std::size_t>(-1) || src_left != 0 ||
            dst_left == 4)
            return 0;
        out = dst_p;
        return n;
    }

    iconv_t cd_{};
    bool open_ = false;
};

template <bool kGb18030>
std::optional<GbkOutcome> decode_with_table(std::string_view bytes) {
    const GbkTable* t = table();
    if (!t) return std::nullopt;
    GbkOutcome result;
    // Room for the worst case, plus the slack that put() copies past the end.
    // GB18030's own sequences never grow more than a GBK pair does: four
    // bytes give at most four, two at most three.
    result.text.resize((bytes.size() * t->widest + 1) / 2 + sizeof(GbkTable::Entry::utf8));
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    const unsigned char* p = begin;
    char* out = result.text.data();
    [[maybe_unused]] Gb18030Extras extras;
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
        if constexpr (kGb18030) {
            if (const std::size_t taken = extras.decode(p, end, out)) {
                p += taken;
                continue;
            }
        }
        result.bad_offset = static_cast<std::size_t>(p - begin);
        result.text.clear();
        return result;
    }
    result.text.resize(static_cast<std::size_t>(out - result.text.data()));
    result.decoded = true;
    return result;
}

}  // namespace

std::optional<GbkOutcome> decode_gbk_with_table(std::string_view bytes) { return decode_with_table<false>(bytes); }

std::optional<GbkOutcome> decode_gb18030_with_table(std::string_view bytes) { return decode_with_table<true>(bytes); }

}  // namespace formats::detail
