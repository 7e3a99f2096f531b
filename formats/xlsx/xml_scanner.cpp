#include "formats/xlsx/xml_scanner.h"

#include <cstring>

namespace formats::xlsx {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_name_end(char c) { return is_space(c) || c == '/' || c == '>'; }

std::string_view local_part(std::string_view qname) {
    const auto colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

bool append_reference(std::string_view ref, std::string& out) {
    if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "amp") out += '&';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else if (ref.size() >= 2 && ref[0] == '#') {
        const bool hex = ref[1] == 'x';
        std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8) return false;
        char32_t cp = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
        }
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        append_utf8(cp, out);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void append_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void append_xml_text(std::string_view raw, std::string& out) {
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t j = i;
        while (j < raw.size() && raw[j] != '&' && raw[j] != '\r') ++j;
        out.append(raw.data() + i, j - i);
        if (j == raw.size()) break;
        if (raw[j] == '\r') {
            out += '\n';
            i = j + 1;
            if (i < raw.size() && raw[i] == '\n') ++i;
            continue;
        }
        const auto semi = raw.find(';', j + 1);
        if (semi == std::string_view::npos || semi - j > 12 || !append_reference(raw.substr(j + 1, semi - j - 1), out))
            throw XmlError("bad reference");
        i = semi + 1;
    }
}

void append_cdata_text(std::string_view raw, std::string& out) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r') out += raw[i];
        else if (i + 1 >= raw.size() || raw[i + 1] != '\n') out += '\n';
    }
}

XmlScanner::XmlScanner(std::string_view xml) : xml_(xml) {
    if (xml_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

std::size_t XmlScanner::find(std::string_view what, std::size_t from) const {
    const auto at = xml_.find(what, from);
    if (at == std::string_view::npos) throw XmlError("unterminated markup");
    return at;
}

XmlScanner::Token XmlScanner::next() {
    if (pending_close_) {
        pending_close_ = false;
        return Token::Close;
    }
    for (;;) {
        if (pos_ >= xml_.size()) return Token::End;
        const char* base = xml_.data();
        if (base[pos_] != '<') {
            const void* lt = std::memchr(base + pos_, '<', xml_.size() - pos_);
            const std::size_t end = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - base) : xml_.size();
            text_ = xml_.substr(pos_, end - pos_);
            text_is_cdata_ = false;
            pos_ = end;
            return Token::Text;
        }
        if (pos_ + 1 >= xml_.size()) throw XmlError("unterminated markup");
        const char c = base[pos_ + 1];
        if (c == '/') return close_tag(pos_ + 2);
        if (c == '?') {
            pos_ = find("?>", pos_ + 2) + 2;
            continue;
        }
        if (c == '!') {
            const std::string_view rest = xml_.substr(pos_ + 2);
            if (rest.substr(0, 2) == "--") {
                pos_ = find("-->", pos_ + 4) + 3;
                continue;
            }
            if (rest.substr(0, 7) == "[CDATA[") {
                const std::size_t start = pos_ + 9;
                const std::size_t end = find("]]>", start);
                text_ = xml_.substr(start, end - start);
                text_is_cdata_ = true;
                pos_ = end + 3;
                return Token::Text;
            }
            // Document type declarations are where entity expansion attacks live.
            throw XmlError("document type declaration");
        }
        return open_tag(pos_ + 1);
    }
}

XmlScanner::Token XmlScanner::open_tag(std::size_t at) {
    std::size_t i = at;
    while (i < xml_.size() && !is_name_end(xml_[i])) ++i;
    if (i == at || i >= xml_.size()) throw XmlError("bad start tag");
    name_ = local_part(xml_.substr(at, i - at));
    const std::size_t attrs = i;
    // Find the closing '>' outside quoted attribute values.
    while (i < xml_.size() && xml_[i] != '>') {
        if (xml_[i] == '"' || xml_[i] == '\'') {
            const auto q = xml_.find(xml_[i], i + 1);
            if (q == std::string_view::npos) throw XmlError("unterminated attribute");
            i = q;
        } else if (xml_[i] == '<') {
            throw XmlError("bad start tag");
        }
        ++i;
    }
    if (i >= xml_.size()) throw XmlError("unterminated start tag");
    const bool empty = xml_[i - 1] == '/' && i - 1 >= attrs;
    attributes_ = xml_.substr(attrs, (empty ? i - 1 : i) - attrs);
    pos_ = i + 1;
    pending_close_ = empty;
    return Token::Open;
}

XmlScanner::Token XmlScanner::close_tag(std::size_t at) {
    const auto gt = find(">", at);
    std::string_view qname = xml_.substr(at, gt - at);
    while (!qname.empty() && is_space(qname.back())) qname.remove_suffix(1);
    name_ = local_part(qname);
    pos_ = gt + 1;
    return Token::Close;
}

std::optional<std::string_view> XmlScanner::raw_attribute(std::string_view attribute) const {
    const bool qualified = attribute.find(':') != std::string_view::npos;
    std::size_t i = 0;
    const std::string_view a = attributes_;
    for (;;) {
        while (i < a.size() && is_space(a[i])) ++i;
        if (i >= a.size()) return std::nullopt;
        const std::size_t name_start = i;
        while (i < a.size() && a[i] != '=' && !is_space(a[i])) ++i;
        const std::string_view qname = a.substr(name_start, i - name_start);
        while (i < a.size() && is_space(a[i])) ++i;
        if (i >= a.size() || a[i] != '=') return std::nullopt;  // malformed: stop looking
        ++i;
        while (i < a.size() && is_space(a[i])) ++i;
        if (i >= a.size() || (a[i] != '"' && a[i] != '\'')) return std::nullopt;
        const auto close = a.find(a[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view value = a.substr(i + 1, close - i - 1);
        i = close + 1;
        if ((qualified ? qname : local_part(qname)) == attribute && (qualified || qname.substr(0, 6) != "xmlns:"))
            return value;
    }
}

std::optional<std::string> XmlScanner::attribute(std::string_view attribute) const {
    const auto raw = raw_attribute(attribute);
    if (!raw) return std::nullopt;
    std::string out;
    append_xml_text(*raw, out);
    return out;
}

void XmlScanner::append_text(std::string& out) const {
    if (text_is_cdata_) append_cdata_text(text_, out);
    else append_xml_text(text_, out);
}

}  // namespace formats::xlsx
