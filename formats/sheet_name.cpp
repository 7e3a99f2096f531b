#include "formats/sheet_name.h"

#include <stdexcept>

#include "formats/text_decode.h"
#include "formats/utf16.h"

namespace formats {

namespace {

constexpr std::size_t kMaxNameUnits = 31;

// Upper case for the letters with a simple one-to-one case pair: Latin
// (with Latin-1's accented letters), Greek, Cyrillic and the full-width
// Latin letters common in Chinese file names.
char16_t upper(char16_t c) {
    // Capitals sit 0x20 below these ranges: 0xE9 becomes 0xC9. 0xF7 is the division sign, and
    // 0x3C2, the final sigma, has no capital at that distance.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A))
        return static_cast<char16_t>(c - 0x20);
    // The second Cyrillic block lies 0x50 above its capitals: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    return c;
}

std::u16string folded(std::string_view utf8) {
    std::u16string u;
    utf8_to_utf16(utf8, u);
    for (auto& c : u) c = upper(c);
    return u;
}

// The longest start of `units` of at most `limit` units that ends between
// characters, not inside a surrogate pair.
std::size_t cut_at(const std::u16string& units, std::size_t limit) {
    if (units.size() <= limit) return units.size();
    // units[limit] is the first unit dropped. If it is a low surrogate, its high half would be
    // left alone at the end, so the cut moves back: 30 instead of 31.
    return (units[limit] >= 0xDC00 && units[limit] <= 0xDFFF) ? limit - 1 : limit;
}

std::string to_utf8(const std::u16string& units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size())
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        append_utf8(out, cp);
    }
    return out;
}

}  // namespace

std::string SheetNames::free_name(std::string_view wanted) const {
    std::u16string units;
    utf8_to_utf16(wanted, units);
    if (units.empty()) units.push_back(u'_');
    for (auto& c : units)
        if (std::u16string_view(u"[]:*?/\\").find(c) != std::u16string_view::npos) c = u'_';
    // Cut before the apostrophe checks, since cutting can make an apostrophe the last character.
    units.resize(cut_at(units, kMaxNameUnits));
    if (units.front() == u'\'') units.front() = u'_';
    if (units.back() == u'\'') units.back() = u'_';
    std::u16string name = units;
    // With "Data" taken, tries "Data(2)", then "Data(3)".
    for (unsigned k = 2; folded_.count(folded(to_utf8(name))); ++k) {
        std::u16string suffix = u"(";
        for (const char digit : std::to_string(k)) suffix += static_cast<char16_t>(digit);
        suffix += u')';
        // Built from `units` each time, so suffixes do not pile up. "(2)" takes 3 units and leaves
        // 28 for the start.
        name = units.substr(0, cut_at(units, kMaxNameUnits - suffix.size())) + suffix;
    }
    return to_utf8(name);
}

void SheetNames::add(const std::string& name) {
    if (name.empty()) throw std::runtime_error("工作表名称不能为空");
    const std::string quoted = "“" + name + "”";
    std::u16string units;
    utf8_to_utf16(name, units);
    if (units.size() > kMaxNameUnits)
        throw std::runtime_error("工作表名称" + quoted + "超过 " + kind_ + " 格式上限 31 个字符");
    // A byte search is enough: these characters are ASCII, and UTF-8 uses no ASCII bytes inside
    // longer characters.
    const auto bad = name.find_first_of("[]:*?/\\");
    if (bad != std::string::npos)
        throw std::runtime_error("工作表名称" + quoted + "含有 " + kind_ + " 格式不允许的字符“" + name.substr(bad, 1) +
                                 "”（不能使用 []:*?/\\）");
    // Comes last, so a rejected name is not recorded.
    if (!folded_.insert(folded(name)).second) throw std::runtime_error("工作表名称" + quoted + "与已有的工作表重名");
}

bool same_sheet_name(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

}  // namespace formats
