#include "formats/ssml/html_names.h"

#include <libxml/HTMLparser.h>

#include "formats/text_decode.h"

namespace formats::ssml {

namespace {


bool is_xml_char(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}


// The five XML names come first: they are most of the references in real
// documents, and the HTML table is searched from the start each time.
std::uint32_t named_entity(std::string_view name) {
    if (name == "amp") return '&';
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    const std::string z(name);
    const htmlEntityDesc* e = htmlEntityLookup(reinterpret_cast<const xmlChar*>(z.c_str()));
    return e ? e->value : 0;
}

}  // namespace

// The HTML elements met in SpreadsheetML (rich text, a table, a document
// title, cell styles) that close no open element of ours when they start
// and have an end tag of their own; their pairs are checked against libxml2
// in the tests.
Role RoleCache::role_of(std::string_view folded) {
    static constexpr std::string_view kInline[] = {"font", "b",     "i",   "u",  "s",      "sub",   "sup",   "span",
                                                   "strong", "em", "small", "big", "tt", "strike", "table", "title"};
    if (folded == "style") return Role::Raw;
    for (const std::string_view n : kInline)
        if (folded == n) return Role::Inline;
    const std::string name(folded);
    return htmlTagLookup(reinterpret_cast<const xmlChar*>(name.c_str())) ? Role::Declined : Role::Plain;
}

std::size_t decode_reference(const char*& p, const char* end, char (&out)[4]) {
    const char* q = p + 1;
    std::uint32_t value = 0;
    if (q < end && *q == '#') {
        ++q;
        const bool hex = q < end && (*q == 'x' || *q == 'X');
        if (hex) ++q;
        const char* digits = q;
        for (; q < end && q - digits < 8; ++q) {
            const char c = *q;
            if (is_digit(c))
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(c - '0');
            else if (hex && fold(c) >= 'a' && fold(c) <= 'f')
                value = value * 16 + static_cast<std::uint32_t>(fold(c) - 'a' + 10);
            else
                break;
        }
        if (q == digits || q == end || *q != ';' || !is_xml_char(value)) return 0;
    } else {
        const char* name = q;
        for (; q < end && q - name < 32 && (is_letter(*q) || is_digit(*q)); ++q) {
        }
        if (q == name || !is_letter(*name) || q == end || *q != ';') return 0;
        value = named_entity(std::string_view(name, static_cast<std::size_t>(q - name)));
        if (value == 0) return 0;
    }
    p = q + 1;
    return encode_utf8(value, out);
}

}  // namespace formats::ssml
