#pragma once
// A small pull scanner over the XML of worksheet and shared-string parts.
//
// These two parts carry nearly all of a workbook's bytes, and general XML
// parsers spend several times longer on them than inflating them takes: on
// the benchmark's sheets libxml2's SAX parser alone took about 5 times the
// inflate time, expat 7 times and libxml2's reader 10 times. The parts are
// machine-written with a narrow vocabulary, so this scanner handles
// what they may hold (elements, attributes, character and predefined entity
// references, CDATA, comments, processing instructions) and refuses a
// document type declaration, which packages may not carry. It matches
// elements by local name; callers only look at names inside the
// SpreadsheetML structures they know.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace formats::xlsx {

class PartStream;

// Malformed XML; the reader turns it into a message naming the part.
struct XmlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class XmlScanner {
public:
    enum class Token { Open, Close, Text, End };

    // `xml` is UTF-8, or UTF-16 with a byte-order mark, and must outlive the scanner.
    explicit XmlScanner(std::string_view xml);
    // Reads the part a window at a time; `part` must outlive the scanner.
    explicit XmlScanner(PartStream& part);

    // An empty element <x/> gives Open then Close. Everything a token lends
    // (name, attributes, text) stays valid until the next call to next() or
    // peek().
    Token next();

    // Open and Close: the element's name without its prefix.
    std::string_view name() const { return name_; }

    // Open: the raw (undecoded) value of the attribute. A name with a colon
    // ("xml:space") is matched whole; one without is matched against the
    // local part of each attribute name.
    std::optional<std::string_view> raw_attribute(std::string_view attribute) const;
    // Open: calls f(local_name, raw_value) for each attribute, in order.
    template <typename F>
    void for_each_attribute(F&& f) const;
    // Open: the attribute's value with references decoded.
    std::optional<std::string> attribute(std::string_view attribute) const;

    // The unread input as it stands, at least `ahead` bytes of it unless the
    // part ends sooner; empty while the Close of an empty element is still
    // due. Lets a caller match the shapes it meets most itself, much faster
    // than token by token; skip() then consumes what it matched.
    std::string_view peek(std::size_t ahead) {
        if (pending_close_) return {};
        if (!at_end_ && xml_.size() - pos_ < ahead) fill(ahead);
        return xml_.substr(pos_);
    }
    // Consumes `count` bytes of what peek() returned.
    void skip(std::size_t count) { pos_ += count; }

    // Text: appends the text with references decoded and line ends normalized.
    void append_text(std::string& out) const;
    // Text: the text as written, and whether it came from a CDATA section.
    std::string_view raw_text() const { return text_; }
    bool text_is_cdata() const { return text_is_cdata_; }

private:
    struct Attribute {
        std::string_view qname;
        std::string_view local;  // empty for namespace declarations
        std::string_view value;
    };
    // Reads the attributes from `i` up to the tag's end, leaving `i` at its '>'.
    void read_attributes(std::size_t& i);

    // Makes at least `ahead` bytes from pos_ available, fewer only at the
    // end of the part; moves the unread rest to the front of the window.
    void fill(std::size_t ahead);
    // The token runs past the window: more input if there is any, else malformed.
    [[noreturn]] void ran_out() const;
    void start_document();
    Token next_in_window();

    Token open_tag(std::size_t at);
    Token close_tag(std::size_t at);
    std::size_t find(std::string_view what, std::size_t from) const;

    PartStream* part_ = nullptr;  // null: the whole text is in xml_
    std::unique_ptr<char[]> window_;
    std::size_t window_size_ = 0;
    std::string converted_;  // a UTF-16 part, as UTF-8
    bool at_end_ = true;        // no more input beyond xml_
    bool skip_bom_ = false;
    std::string_view xml_;
    std::size_t pos_ = 0;
    std::string_view name_;
    std::vector<Attribute> attributes_;  // of the last start tag; reused to spare allocations
    std::string_view text_;
    bool text_is_cdata_ = false;
    bool pending_close_ = false;
};

template <typename F>
void XmlScanner::for_each_attribute(F&& f) const {
    for (const auto& a : attributes_)
        if (!a.local.empty()) f(a.local, a.value);
}

// Decodes character and predefined entity references and normalizes CR LF
// and lone CR to LF, as an XML processor does for text and attribute values.
// Throws XmlError on an unknown or malformed reference.
void append_xml_text(std::string_view raw, std::string& out);

// The same for CDATA content, which holds no references.
void append_cdata_text(std::string_view raw, std::string& out);

// What decode_xml_text found, so that callers may skip passes over the text.
struct DecodedText {
    std::size_t size = 0;       // bytes written
    bool ascii_source = true;   // every non-ASCII byte came from a reference: the text is valid UTF-8
    bool underscore = false;    // the text holds a '_'
};

// Decodes as append_xml_text does, into `out`, which must have room for
// raw.size() bytes: decoding never lengthens text.
DecodedText decode_xml_text(std::string_view raw, char* out);

}  // namespace formats::xlsx
