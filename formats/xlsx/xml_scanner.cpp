#include "formats/xlsx/xml_scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "formats/text_decode.h"
#include "formats/xlsx/zip_package.h"

namespace formats::xlsx {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_name_end(char c) { return is_space(c) || c == '/' || c == '>'; }

// A plain loop: names are a few bytes long, too short for memchr to pay off.
std::string_view local_part(std::string_view qname) {
    for (std::size_t i = 0; i < qname.size(); ++i)
        if (qname[i] == ':') return qname.substr(i + 1);
    return qname;
}

// Writes the character a reference stands for at `out` and returns the
// byte count, or 0 for an unknown or malformed reference. Never writes more
// bytes than the reference's own text (with its & and ;) takes.
std::size_t decode_reference(std::string_view ref, char* out) {
    if (ref.size() >= 2 && ref[0] == '#') {  // by far the most common: writers escape non-ASCII text this way
        const bool hex = ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8) return 0;
        char32_t cp = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return 0;
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
        }
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return formats::encode_utf8(cp, out);
    }
    char c;
    if (ref == "lt") c = '<';
    else if (ref == "gt") c = '>';
    else if (ref == "amp") c = '&';
    else if (ref == "quot") c = '"';
    else if (ref == "apos") c = '\'';
    else return 0;
    *out = c;
    return 1;
}

// Bytes that decoding copies as they are and that tell nothing about the
// text: all but '&', CR, '_' and the bytes of non-ASCII characters.
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 0x80; ++c) plain[c] = c != '&' && c != '\r' && c != '_';
    return plain;
}();

}  // namespace

// One pass that copies, decodes and notes what later passes look for; cell
// text is short, so a byte loop beats calls to memchr and memcpy.
DecodedText decode_xml_text(std::string_view raw, char* const out) {
    DecodedText facts;
    char* w = out;
    const char* p = raw.data();
    const char* const end = p + raw.size();
    while (p < end) {
        const char c = *p;
        if (kPlainByte[static_cast<unsigned char>(c)]) {
            *w++ = c;
            ++p;
            continue;
        }
        if (c == '\r') {
            *w++ = '\n';
            ++p;
            if (p < end && *p == '\n') ++p;
            continue;
        }
        if (c != '&') {
            if (c == '_') facts.underscore = true;
            else facts.ascii_source = false;
            *w++ = c;
            ++p;
            continue;
        }
        // Decimal character references carry most non-ASCII text in some
        // writers' output; decode them in the same pass that finds their end.
        // Five digits (U+2710 to U+FFFF: all of CJK) is the usual form, read
        // without a loop whose varying length the processor mispredicts.
        if (end - p >= 8 && p[1] == '#' && p[7] == ';' && is_digit(p[2]) && is_digit(p[3]) && is_digit(p[4]) &&
            is_digit(p[5]) && is_digit(p[6])) {
            const auto cp = static_cast<char32_t>((p[2] - '0') * 10000 + (p[3] - '0') * 1000 + (p[4] - '0') * 100 +
                                                  (p[5] - '0') * 10 + (p[6] - '0'));
            if (cp >= 0x800 && cp <= 0xFFFF && (cp < 0xD800 || cp > 0xDFFF)) {
                w += formats::encode_utf8(cp, w);
                p += 8;
                continue;
            }
        }
        if (p + 2 < end && p[1] == '#' && p[2] >= '0' && p[2] <= '9') {
            const char* d = p + 2;
            char32_t cp = 0;
            while (d < end && *d >= '0' && *d <= '9' && d - p < 10) cp = cp * 10 + static_cast<char32_t>(*d++ - '0');
            if (d < end && *d == ';' && cp != 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
                if (cp == '_') facts.underscore = true;
                w += formats::encode_utf8(cp, w);
                p = d + 1;
                continue;
            }
        }
        const char* semi = p + 1;
        while (semi < end && *semi != ';' && semi - p <= 12) ++semi;
        const std::size_t n =
            semi < end && *semi == ';' ? decode_reference(std::string_view(p + 1, static_cast<std::size_t>(semi - p - 1)), w) : 0;
        if (n == 0) throw XmlError("bad reference");
        if (n == 1 && *w == '_') facts.underscore = true;
        w += n;
        p = semi + 1;
    }
    facts.size = static_cast<std::size_t>(w - out);
    return facts;
}

// Decoding never lengthens text (a reference is longer than its character,
// CR LF shrinks to LF), so the result is written in place into room made
// once, instead of appended piece by piece.
void append_xml_text(std::string_view raw, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + raw.size());
    out.resize(start + decode_xml_text(raw, out.data() + start).size);
}

void append_cdata_text(std::string_view raw, std::string& out) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r') out += raw[i];
        else if (i + 1 >= raw.size() || raw[i + 1] != '\n') out += '\n';
    }
}

namespace {

// Tokens shorter than this never need the window moved in their middle.
constexpr std::size_t kAhead = 4096;
constexpr std::size_t kWindow = std::size_t{256} << 10;

// Thrown inside the scanner when a token runs past the window while more
// input remains; next() then widens the window and scans the token again.
struct NeedMore {};

}  // namespace

XmlScanner::XmlScanner(std::string_view xml) : xml_(xml) { start_document(); }

XmlScanner::XmlScanner(PartStream& part) : part_(&part), at_end_(false), skip_bom_(true) {}

void XmlScanner::fill(std::size_t ahead) {
    if (at_end_ || xml_.size() - pos_ >= ahead) return;
    const std::size_t kept = xml_.size() - pos_;
    // A part that says it is small (styles, most shared strings) gets room
    // for all of it and a byte to see its end, not a whole window.
    const std::uint64_t hint = part_->size_hint();
    const std::size_t wanted =
        window_size_ == 0 && hint < kWindow ? std::max(static_cast<std::size_t>(hint) + 1, ahead) : ahead + kWindow;
    if (window_size_ < wanted) {
        // Left uninitialized: the part's bytes overwrite it, and zeroing
        // a window for every part read showed in the profile.
        const std::size_t size = std::max(window_size_ * 2, wanted);
        auto bigger = std::make_unique_for_overwrite<char[]>(size);
        if (kept > 0) std::memcpy(bigger.get(), xml_.data() + pos_, kept);
        window_ = std::move(bigger);
        window_size_ = size;
    } else if (kept > 0 && pos_ > 0) {
        std::memmove(window_.get(), xml_.data() + pos_, kept);
    }
    std::size_t filled = kept;
    while (filled < window_size_) {
        const std::size_t got = part_->read(window_.get() + filled, window_size_ - filled);
        if (got == 0) {
            at_end_ = true;
            break;
        }
        filled += got;
    }
    xml_ = std::string_view(window_.get(), filled);
    pos_ = 0;
    if (skip_bom_ && (filled >= 3 || at_end_)) {
        skip_bom_ = false;
        start_document();
    }
}

// Parts may be UTF-8 or UTF-16 (told by the byte-order mark). UTF-16 ones
// are rare enough to be read whole and converted once, up front.
void XmlScanner::start_document() {
    if (xml_.starts_with(kUtf8Bom)) {
        pos_ = kUtf8Bom.size();
        return;
    }
    const bool little = xml_.substr(0, 2) == "\xFF\xFE";
    if (!little && xml_.substr(0, 2) != "\xFE\xFF") return;
    std::string units(xml_.substr(2));
    while (!at_end_) {  // the rest of the part, still under the stream's cap
        char buffer[1 << 16];
        const std::size_t got = part_->read(buffer, sizeof buffer);
        if (got == 0) at_end_ = true;
        units.append(buffer, got);
    }
    units.resize(units.size() & ~std::size_t{1});
    if (!little)
        for (std::size_t i = 0; i < units.size(); i += 2) std::swap(units[i], units[i + 1]);
    converted_ = utf16le_to_utf8(reinterpret_cast<const unsigned char*>(units.data()), units.size() / 2);
    xml_ = converted_;
    pos_ = 0;
}

void XmlScanner::ran_out() const {
    if (!at_end_) throw NeedMore{};
    throw XmlError("unterminated markup");
}

std::size_t XmlScanner::find(std::string_view what, std::size_t from) const {
    const auto at = xml_.find(what, from);
    if (at == std::string_view::npos) ran_out();
    return at;
}

XmlScanner::Token XmlScanner::next() {
    if (pending_close_) {
        pending_close_ = false;
        return Token::Close;
    }
    std::size_t ahead = kAhead;
    for (;;) {
        fill(ahead);
        try {
            return next_in_window();
        } catch (const NeedMore&) {
            ahead = (xml_.size() - pos_) * 2 + kAhead;
        }
    }
}

XmlScanner::Token XmlScanner::next_in_window() {
    for (;;) {
        if (pos_ >= xml_.size()) {
            if (!at_end_) ran_out();
            return Token::End;
        }
        const char* base = xml_.data();
        if (base[pos_] != '<') {
            const void* lt = std::memchr(base + pos_, '<', xml_.size() - pos_);
            if (!lt && !at_end_) ran_out();  // the text may go on in the next window
            const std::size_t end = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - base) : xml_.size();
            text_ = xml_.substr(pos_, end - pos_);
            text_is_cdata_ = false;
            pos_ = end;
            return Token::Text;
        }
        if (pos_ + 1 >= xml_.size()) ran_out();
        const char c = base[pos_ + 1];
        if (c == '/') return close_tag(pos_ + 2);
        if (c == '?') {
            pos_ = find("?>", pos_ + 2) + 2;
            continue;
        }
        if (c == '!') {
            const std::string_view rest = xml_.substr(pos_ + 2);
            if (rest.size() < 9 && !at_end_) ran_out();  // too short yet to tell CDATA from a comment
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
    if (i >= xml_.size()) ran_out();
    if (i == at) throw XmlError("bad start tag");
    name_ = local_part(xml_.substr(at, i - at));
    read_attributes(i);
    const bool empty = xml_[i - 1] == '/';
    pos_ = i + 1;
    pending_close_ = empty;
    return Token::Open;
}

// Runs for every start tag, so it scans each byte once and keeps the tests
// cheap: inside a tag only the four XML blanks can be at or below ' '.
void XmlScanner::read_attributes(std::size_t& i) {
    attributes_.clear();
    const std::size_t n = xml_.size();
    const char* x = xml_.data();
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    for (;;) {
        while (i < n && blank(x[i])) ++i;
        if (i >= n) ran_out();
        if (x[i] == '>') return;
        if (x[i] == '/') {
            if (i + 1 >= n) ran_out();
            if (x[i + 1] == '>') {
                ++i;
                return;
            }
            throw XmlError("bad start tag");
        }
        const std::size_t name_start = i;
        std::size_t colon = std::string_view::npos;
        for (; i < n; ++i) {
            const char c = x[i];
            if (c == '=' || blank(c) || c == '>' || c == '/') break;
            if (c == ':' && colon == std::string_view::npos) colon = i - name_start;
        }
        const std::string_view qname(x + name_start, i - name_start);
        while (i < n && blank(x[i])) ++i;
        if (i >= n) ran_out();
        if (x[i] != '=' || qname.empty()) throw XmlError("bad attribute");
        ++i;
        while (i < n && blank(x[i])) ++i;
        if (i >= n) ran_out();
        const char quote = x[i];
        if (quote != '"' && quote != '\'') throw XmlError("bad attribute");
        const std::size_t value_start = ++i;
        const void* close = std::memchr(x + i, quote, n - i);
        if (!close) ran_out();
        i = static_cast<std::size_t>(static_cast<const char*>(close) - x);
        const std::string_view value(x + value_start, i - value_start);
        ++i;
        std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
        if (qname[0] == 'x' && (qname == "xmlns" || qname.substr(0, colon) == "xmlns")) local = {};
        attributes_.push_back({qname, local, value});
    }
}

XmlScanner::Token XmlScanner::close_tag(std::size_t at) {
    std::size_t gt = at;
    while (gt < xml_.size() && xml_[gt] != '>') ++gt;
    if (gt >= xml_.size()) ran_out();
    std::string_view qname = xml_.substr(at, gt - at);
    while (!qname.empty() && is_space(qname.back())) qname.remove_suffix(1);
    name_ = local_part(qname);
    pos_ = gt + 1;
    return Token::Close;
}

std::optional<std::string_view> XmlScanner::raw_attribute(std::string_view attribute) const {
    const bool qualified = attribute.find(':') != std::string_view::npos;
    for (const auto& a : attributes_)
        if (qualified ? a.qname == attribute : a.local == attribute) return a.value;
    return std::nullopt;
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
