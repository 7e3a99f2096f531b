#pragma once
// What libxml2's HTML parser makes of element names and character
// references, as far as the scanner for plain documents follows it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace formats::ssml {

// ASCII only: HTML names and references are ASCII, and the parser folds no other letters.
inline constexpr bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline constexpr char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// What an element's name means to the HTML parser.
enum class Role : std::uint8_t {
    Plain,     // no HTML element: it just nests
    Inline,    // an HTML element that nests like a plain one where we allow it
    Raw,       // style: its content is text up to its end tag
    Declined,  // any other HTML element
};

// The role of a name folded to lower case. Looking a name up in libxml2's
// table of HTML elements is a linear search, and a document uses a handful
// of names many times over, so each is looked up once.
class RoleCache {
public:
    Role operator()(std::string_view folded) {
        Entry& e = entries_[(folded.size() * 31 + static_cast<unsigned char>(folded.front()) * 7 +
                             static_cast<unsigned char>(folded.back())) %
                            entries_.size()];
        if (e.name != folded) e = {std::string(folded), role_of(folded)};
        return e.role;
    }

private:
    static Role role_of(std::string_view folded);

    struct Entry {
        std::string name;
        Role role = Role::Plain;
    };
    std::array<Entry, 64> entries_{};
};

// Decodes the character reference at `p` ('&' first) into `out` as UTF-8,
// moves `p` past it and returns the length; returns 0, leaving `p`, for one
// the HTML parser might read otherwise: without ';', unknown, to a character
// XML forbids, or of more than 8 digits.
std::size_t decode_reference(const char*& p, const char* end, char (&out)[4]);

}  // namespace formats::ssml
