/*
 * Finds the declaration in one forward pass of a byte offset over the text, copying nothing, so
 * the root name is a view into the caller's text. What may precede it is skipped first, then the
 * name is read. Last comes a scan for the closing '>'.
 */
#include "formats/ssml/doctype.h"

#include <algorithm>

namespace formats::ssml {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// `word` must be in capitals, since only the letters of `s` are folded.
bool starts_nocase(std::string_view s, std::string_view word) {
    return s.size() >= word.size() && std::equal(word.begin(), word.end(), s.begin(), [](char w, char c) {
               return w == (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
           });
}

// Past `close` from `at`, or npos.
std::size_t past(std::string_view s, std::size_t at, std::string_view close) {
    const std::size_t found = s.find(close, at);
    return found == std::string_view::npos ? found : found + close.size();
}

}  // namespace

std::optional<Doctype> doctype_at_head(std::string_view text) {
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && is_space(text[at])) ++at;
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<?")) at = past(text, at + 2, "?>");
        else if (rest.starts_with("<!--")) at = past(text, at + 4, "-->");
        else break;
        // substr() throws for an offset past the end, so npos must not reach the next round.
        if (at == std::string_view::npos) return std::nullopt;
    }
    if (!starts_nocase(text.substr(at), "<!DOCTYPE")) return std::nullopt;
    at += 9;
    while (at < text.size() && is_space(text[at])) ++at;
    const std::size_t name = at;
    while (at < text.size() && is_name_char(text[at])) ++at;
    Doctype doctype{text.substr(name, at - name), std::string_view::npos};
    bool subset = false;
    // After the name, in [<!ENTITY e "]>">]> the quoted ]> is jumped over, the next '>' falls
    // inside the subset, and only the last one sets the end.
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            at = past(text, at + 1, std::string_view(&c, 1));
        } else if (subset && text.substr(at).starts_with("<!--")) {
            at = past(text, at + 4, "-->");
        } else if (subset && text.substr(at).starts_with("<?")) {
            at = past(text, at + 2, "?>");
        } else {
            if (c == '[') subset = true;
            else if (c == ']') subset = false;
            else if (c == '>' && !subset) {
                doctype.end = at + 1;
                return doctype;
            }
            ++at;
        }
        if (at == std::string_view::npos) break;
    }
    // An end still at npos tells the caller of a declaration that never closed, while nullopt
    // means there was none.
    return doctype;
}

}  // namespace formats::ssml
