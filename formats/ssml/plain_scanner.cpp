#include "formats/ssml/plain_scanner.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/number_text.h"
#include "formats/ssml/html_names.h"

namespace formats::ssml {

namespace {

constexpr bool is_name_char(char c) {
    return is_letter(c) || is_digit(c) || c == ':' || c == '-' || c == '_' || c == '.';
}

// Each byte of a name folded to lower case, and 0 for a byte that ends it.
constexpr std::array<char, 256> make_name_folds() {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c)
        if (is_name_char(static_cast<char>(c))) t[c] = fold(static_cast<char>(c));
    return t;
}
constexpr std::array<char, 256> kNameFolds = make_name_folds();
char name_fold(char c) { return kNameFolds[static_cast<unsigned char>(c)]; }

// libxml2 reads names into a buffer of 100 and cuts longer ones short.
constexpr std::size_t kMaxName = 99;

// Open elements we keep track of; a real export nests a dozen deep. Deeper
// documents go to the HTML parser, which keeps only a pointer per element.
constexpr std::size_t kMaxDepth = 4096;

// Bytes that end a plain stretch of text or of an attribute value: markup,
// references, control characters (which HTML drops or reads as the end), and
// 0xEF, the lead byte of U+FFFE and U+FFFF (which it drops too).
enum Stops : std::uint8_t { kTextStop = 1, kQuote = 2, kApostrophe = 4 };

constexpr std::array<std::uint8_t, 256> make_stops() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r') t[c] = kTextStop | kQuote | kApostrophe;
    t['<'] = kTextStop;
    t['&'] = kTextStop | kQuote | kApostrophe;
    t[0xEF] = kTextStop | kQuote | kApostrophe;
    t['"'] = kQuote;
    t['\''] = kApostrophe;
    return t;
}
constexpr std::array<std::uint8_t, 256> kStops = make_stops();

// Where one attribute's name and value lie while its tag is read.
struct Span {
    std::size_t name_at, name_size;  // in the scanner's values_
    const char* value;               // in the text, or nullptr when decoded into values_
    std::size_t value_at, value_size;
};

class Scanner {
public:
    Scanner(std::string_view text, markup::EventSink& sink) : p_(text.data()), end_(text.data() + text.size()), sink_(sink) {}

    bool run() {
        if (!prolog()) return false;
        while (p_ < end_) {
            const bool ok = top_is_raw() ? raw_text() : *p_ == '<' ? markup() : *p_ == '&' ? reference_in_text() : text();
            if (!ok || sink_.stopped()) return false;
        }
        // The parser closes whatever is still open at the end.
        while (depth_ > 0) close_top();
        return !sink_.stopped();
    }

private:
    // White space and processing instructions before the first element give
    // no events; then the first element must follow.
    bool prolog() {
        for (;;) {
            skip_blanks();
            if (p_ == end_) return true;
            if (at("<?")) {
                if (!processing_instruction()) return false;
                continue;
            }
            return end_ - p_ >= 2 && p_[0] == '<' && is_letter(p_[1]);
        }
    }

    bool markup() {
        if (end_ - p_ < 2) return false;
        const char next = p_[1];
        if (is_letter(next)) return start_tag();
        if (next == '/') return end_tag();
        if (next == '?') return processing_instruction();
        return false;
    }

    // HTML ends a processing instruction at its first '>'; one that XML
    // would end there too ("?>") reads the same either way.
    bool processing_instruction() {
        const char* q = p_ + 2;
        if (q == end_ || !is_letter(*q)) return false;
        for (; q < end_ && *q != '>'; ++q)
            if (!allowed_char(q)) return false;
        if (q == end_ || q[-1] != '?') return false;
        p_ = q + 1;
        return true;
    }

    // False for a control character (which HTML drops, or reads as the end
    // of the text) and for U+FFFE and U+FFFF (which it drops).
    bool allowed_char(const char* q) const {
        const auto c = static_cast<unsigned char>(*q);
        if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
        if (c == 0xEF)
            return !(end_ - q >= 3 && static_cast<unsigned char>(q[1]) == 0xBF &&
                     (static_cast<unsigned char>(q[2]) & 0xFE) == 0xBE);
        return true;
    }

    bool start_tag() {
        const char* const name = p_ + 1;
        const char* q = name;
        std::size_t n = 0;
        for (char f; q < end_ && n <= kMaxName && (f = name_fold(*q)) != 0; ++q) name_[n++] = f;
        if (n > kMaxName || q == end_) return false;
        if (!is_xml_space(*q) && *q != '>' && *q != '/') return false;
        const std::string_view folded(name_.data(), n);
        const Role role = roles_(folded);
        if (depth_ == 0) {
            // The first element opens the implied html and body around it.
            if (role != Role::Plain) return false;
            open("html", "html", {});
            open("body", "body", {});
        } else if (role == Role::Declined || (role != Role::Plain && top_is_implied())) {
            return false;
        }
        if (depth_ == kMaxDepth) return false;
        p_ = q;
        bool empty = false;
        if (!attributes(empty)) return false;
        open(folded, std::string_view(name, n), attributes_);
        if (empty) close_top();
        return true;
    }

    // Reads the attributes up to and past the tag's end; `empty` tells
    // whether it ended in "/>". Of two same-named ones the first counts.
    bool attributes(bool& empty) {
        attributes_.clear();
        spans_.clear();
        values_.clear();
        for (;;) {
            skip_blanks();
            if (p_ == end_) return false;
            if (*p_ == '>') {
                ++p_;
                break;
            }
            if (*p_ == '/') {
                if (end_ - p_ < 2 || p_[1] != '>') return false;
                p_ += 2;
                empty = true;
                break;
            }
            if (!is_letter(*p_) && *p_ != '_' && *p_ != ':') return false;
            Span span{values_.size(), 0, nullptr, 0, 0};
            const char* name = p_;
            while (p_ < end_ && name_fold(*p_) != 0) ++p_;
            span.name_size = static_cast<std::size_t>(p_ - name);
            if (span.name_size > kMaxName) return false;
            values_.append(name, span.name_size);
            for (std::size_t i = span.name_at; i < values_.size(); ++i) values_[i] = name_fold(values_[i]);
            skip_blanks();
            if (p_ == end_ || *p_ != '=') return false;
            ++p_;
            skip_blanks();
            if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
            if (!attribute_value(span)) return false;
            bool repeated = false;
            for (const Span& s : spans_) repeated |= slice(s.name_at, s.name_size) == slice(span.name_at, span.name_size);
            if (!repeated) spans_.push_back(span);
        }
        // values_ grows no more, so views into it stay valid.
        for (const Span& s : spans_) {
            const std::string_view value =
                s.value ? std::string_view(s.value, s.value_size) : slice(s.value_at, s.value_size);
            attributes_.push_back({slice(s.name_at, s.name_size), value, true});
        }
        return true;
    }

    // A quoted value, left in place when it is plain, else decoded into values_.
    bool attribute_value(Span& span) {
        const char quote = *p_++;
        const std::uint8_t stop = quote == '"' ? kQuote : kApostrophe;
        const char* start = p_;
        while (p_ < end_ && !(kStops[static_cast<unsigned char>(*p_)] & stop)) ++p_;
        if (p_ < end_ && *p_ == quote) {
            span.value = start;
            span.value_size = static_cast<std::size_t>(p_ - start);
            ++p_;
            return true;
        }
        span.value_at = values_.size();
        values_.append(start, p_);
        while (p_ < end_ && *p_ != quote) {
            if (*p_ == '&') {
                char out[4];
                const std::size_t n = decode_reference(p_, end_, out);
                if (n == 0) return false;
                values_.append(out, n);
            } else {
                if (!allowed_char(p_)) return false;
                values_.push_back(*p_++);
            }
        }
        if (p_ == end_) return false;
        ++p_;
        span.value_size = values_.size() - span.value_at;
        return true;
    }

    std::string_view slice(std::size_t at, std::size_t size) const { return std::string_view(values_).substr(at, size); }

    bool end_tag() {
        if (top_is_implied()) return false;
        const Open& top = stack_[depth_ - 1];
        const char* q = p_ + 2;
        // Mostly the end tag is spelt as its start tag was.
        if (static_cast<std::size_t>(end_ - q) > top.size && std::memcmp(q, top.spelt, top.size) == 0 &&
            name_fold(q[top.size]) == 0) {
            q += top.size;
        } else {
            const char* name = q;
            while (q < end_ && name_fold(*q) != 0) ++q;
            if (q == name || !is_letter(*name) || static_cast<std::size_t>(q - name) != top.size) return false;
            for (std::size_t i = 0; i < top.size; ++i)
                if (name_fold(name[i]) != top.folded[i]) return false;
        }
        while (q < end_ && is_xml_space(*q)) ++q;
        if (q == end_ || *q != '>') return false;
        p_ = q + 1;
        close_top();
        return true;
    }

    // A run of text up to markup or a reference. Outside every element only
    // white space goes by unchanged: other text would open a paragraph.
    bool text() {
        const char* start = p_;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (!(kStops[c] & kTextStop)) {
                ++p_;
                continue;
            }
            if (c == '<' || c == '&' || !allowed_char(p_)) break;
            ++p_;
        }
        if (p_ < end_ && *p_ != '<' && *p_ != '&') return false;
        const std::string_view run(start, static_cast<std::size_t>(p_ - start));
        if (top_is_implied()) {
            for (const char c : run)
                if (!is_xml_space(c)) return false;
            if (p_ < end_ && *p_ != '<') return false;
        }
        sink_.text(run);
        return true;
    }

    bool reference_in_text() {
        if (top_is_implied()) return false;
        char out[4];
        const std::size_t n = decode_reference(p_, end_, out);
        if (n == 0) return false;
        sink_.text(std::string_view(out, n));
        return true;
    }

    // The content of a style element: everything up to "</style", markup or
    // not, is its text. Only at its very start does the parser still look
    // for tags: any end tag is taken as one, and a start tag may close the
    // style (body and frameset do).
    bool raw_text() {
        const char* start = p_;
        if (end_ - p_ >= 2 && p_[0] == '<' && p_[1] == '/' && !at_style_end()) return false;
        if (end_ - p_ >= 2 && p_[0] == '<' && is_letter(p_[1])) {
            std::size_t n = 0;
            for (const char* q = p_ + 1; q < end_ && n <= kMaxName && name_fold(*q) != 0; ++q) name_[n++] = name_fold(*q);
            if (n > kMaxName || roles_(std::string_view(name_.data(), n)) == Role::Declined) return false;
        }
        while (p_ < end_) {
            if (*p_ == '<' && at_style_end()) break;
            if (!allowed_char(p_)) return false;
            ++p_;
        }
        if (p_ == end_) return false;
        if (p_ > start) sink_.text(std::string_view(start, static_cast<std::size_t>(p_ - start)));
        return end_tag();
    }

    // "</style" in any letter case, the end the parser looks for in a style.
    bool at_style_end() const {
        return end_ - p_ >= 7 && p_[1] == '/' && fold(p_[2]) == 's' && fold(p_[3]) == 't' && fold(p_[4]) == 'y' &&
               fold(p_[5]) == 'l' && fold(p_[6]) == 'e';
    }

    // `spelt` is the name as the text writes it, for matching its end tag.
    void open(std::string_view folded, std::string_view spelt, std::span<const markup::Attribute> attributes) {
        if (depth_ == stack_.size()) stack_.emplace_back();
        Open& top = stack_[depth_++];
        std::memcpy(top.folded.data(), folded.data(), folded.size());
        top.spelt = spelt.data();
        top.size = folded.size();
        raw_ = folded == "style";
        sink_.start(folded, attributes);
    }

    void close_top() {
        const Open& top = stack_[--depth_];
        sink_.end(std::string_view(top.folded.data(), top.size));
        raw_ = false;  // style holds no elements, so its parent is no style
    }

    bool top_is_implied() const { return depth_ <= 2; }
    bool top_is_raw() const { return raw_; }

    void skip_blanks() {
        while (p_ < end_ && is_xml_space(*p_)) ++p_;
    }
    bool at(std::string_view s) const {
        return static_cast<std::size_t>(end_ - p_) >= s.size() && std::string_view(p_, s.size()) == s;
    }

    const char* p_;
    const char* const end_;
    markup::EventSink& sink_;
    // An open element; the implied html and body come first.
    struct Open {
        std::array<char, kMaxName> folded;
        const char* spelt;
        std::size_t size;
    };
    std::vector<Open> stack_;  // only depth_ of them are open
    std::size_t depth_ = 0;
    bool raw_ = false;
    RoleCache roles_;
    std::array<char, kMaxName + 1> name_;
    std::string values_;
    std::vector<markup::Attribute> attributes_;
    std::vector<Span> spans_;
};

}  // namespace

bool scan_plain_document(std::string_view utf8_text, markup::EventSink& sink) {
    if (!kPlainScannerMatchesLibxml2) return false;
    return Scanner(utf8_text, sink).run();
}

}  // namespace formats::ssml
