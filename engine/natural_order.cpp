#include "engine/natural_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "formats/text_decode.h"

namespace engine_detail {

namespace {

// Chinese numerals this large are taken as equal; runs of digits, however
// long, are compared whole.
constexpr std::uint64_t kCap = 9'999'999'999'999'999'999u;

// Where a number sorts among characters: where "0" would.
constexpr char32_t kNumberPlace = U'0';

struct Char {
    char32_t cp;
    std::size_t size;
};

// The character at s[i]. A byte that starts no valid sequence stands for
// itself, above every code point, so that any name still has an order.
Char char_at(std::string_view s, std::size_t i) {
    char32_t cp;
    if (const std::size_t n = formats::decode_utf8(s, i, cp)) return {cp, n};
    return {0x110000 + char32_t(static_cast<unsigned char>(s[i])), 1};
}

// 0..9 for an ASCII or full-width digit, -1 otherwise.
int digit_value(char32_t cp) {
    if (cp >= U'0' && cp <= U'9') return static_cast<int>(cp - U'0');
    if (cp >= U'０' && cp <= U'９') return static_cast<int>(cp - U'０');
    return -1;
}

// 0..9 for a Chinese numeral digit, 10, 100 or 1000 for a unit, -1 otherwise.
int chinese_value(char32_t cp) {
    switch (cp) {
        case U'〇': case U'零': return 0;
        case U'一': return 1;
        case U'二': case U'两': return 2;
        case U'三': return 3;
        case U'四': return 4;
        case U'五': return 5;
        case U'六': return 6;
        case U'七': return 7;
        case U'八': return 8;
        case U'九': return 9;
        case U'十': return 10;
        case U'百': return 100;
        case U'千': return 1000;
        default: return -1;
    }
}

std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > kCap - b ? kCap : a + b; }
std::uint64_t times(std::uint64_t a, std::uint64_t b) { return b != 0 && a > kCap / b ? kCap : a * b; }

// The key is a byte string whose byte order is the order by value. Each
// character is three bytes, 2 * code point + 1 (big-endian); each number is
// three bytes, 2 * '0', then its count of significant digits (two bytes)
// and those digits: so numbers sort where "0" would, by magnitude first.
void put_char(std::string& key, char32_t cp) {
    const std::uint32_t v = 2 * static_cast<std::uint32_t>(cp) + 1;
    key += static_cast<char>(v >> 16);
    key += static_cast<char>(v >> 8);
    key += static_cast<char>(v);
}

void put_number(std::string& key, std::string_view significant_digits) {
    const std::uint32_t place = 2 * static_cast<std::uint32_t>(kNumberPlace);
    const std::size_t digits = std::min<std::size_t>(significant_digits.size(), 0xFFFF);
    key += static_cast<char>(place >> 16);
    key += static_cast<char>(place >> 8);
    key += static_cast<char>(place);
    key += static_cast<char>(digits >> 8);
    key += static_cast<char>(digits);
    key.append(significant_digits.substr(0, digits));
}

// A run of ASCII or full-width digits from s[i]; returns where it ends.
std::size_t put_digit_run(std::string& key, std::string_view s, std::size_t i, std::string& digits) {
    digits.clear();
    while (i < s.size()) {
        const Char c = char_at(s, i);
        const int d = digit_value(c.cp);
        if (d < 0) break;
        if (d != 0 || !digits.empty()) digits += static_cast<char>('0' + d);
        i += c.size;
    }
    put_number(key, digits);
    return i;
}

// A run of Chinese numerals from s[i]: units multiply the digit before them
// ("二十" = 20, "十二" = 12, "一百零五" = 105); digits without units read place
// by place ("二〇二四" = 2024). Returns where it ends.
std::size_t put_chinese_number(std::string& key, std::string_view s, std::size_t i, std::string& digits) {
    std::uint64_t total = 0, pending = 0;
    bool have_pending = false;
    while (i < s.size()) {
        const Char c = char_at(s, i);
        const int v = chinese_value(c.cp);
        if (v < 0) break;
        i += c.size;
        if (v < 10) {
            pending = add(times(pending, 10), static_cast<std::uint64_t>(v));
            have_pending = true;
        } else {
            total = add(total, times(have_pending ? pending : 1, static_cast<std::uint64_t>(v)));
            pending = 0;
            have_pending = false;
        }
    }
    const std::uint64_t value = add(total, pending);
    digits = value == 0 ? std::string() : std::to_string(value);
    put_number(key, digits);
    return i;
}

// A byte string whose byte order is the order of natural_less() before its
// tie-break: equal keys mean names that differ only in how their numbers are
// written.
std::string natural_key(std::string_view name) {
    std::string key;
    key.reserve(3 * name.size());
    std::string digits;
    for (std::size_t i = 0; i < name.size();) {
        const Char c = char_at(name, i);
        if (digit_value(c.cp) >= 0) i = put_digit_run(key, name, i, digits);
        else if (chinese_value(c.cp) >= 0) i = put_chinese_number(key, name, i, digits);
        else {
            put_char(key, c.cp);
            i += c.size;
        }
    }
    return key;
}

}  // namespace

bool natural_less(std::string_view a, std::string_view b) {
    const std::string ka = natural_key(a), kb = natural_key(b);
    if (ka != kb) return ka < kb;
    return a < b;
}

void sort_naturally(std::vector<std::string>& names) {
    struct Keyed {
        std::string key;
        std::string name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
        std::string key = natural_key(name);
        keyed.push_back({std::move(key), std::move(name)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
        if (const int c = x.key.compare(y.key)) return c < 0;
        return x.name < y.name;
    });
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].name);
}

}  // namespace engine_detail
