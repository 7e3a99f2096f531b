#pragma once
// A small pull scanner over the XML of worksheet and shared-string parts.
//
// These two parts carry nearly all of a workbook's bytes, and general XML
// parsers spend several times longer on them than inflating them takes. The
// parts are machine-written with a narrow vocabulary, so this scanner handles
// what they may hold (elements, attributes, character and predefined entity
// references, CDATA, comments, processing instructions) and refuses a
// document type declaration, which packages may not carry. It matches
// elements by local name; callers only look at names inside the
// SpreadsheetML structures they know.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace formats::xlsx {

// Malformed XML; the reader turns it into a message naming the part.
struct XmlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class XmlScanner {
public:
    enum class Token { Open, Close, Text, End };

    // `xml` is UTF-8 (a leading byte-order mark is skipped) and must outlive the scanner.
    explicit XmlScanner(std::string_view xml);

    // An empty element <x/> gives Open then Close.
    Token next();

    // Open and Close: the element's name without its prefix.
    std::string_view name() const { return name_; }

    // Open: the raw (undecoded) value of the attribute. A name with a colon
    // ("xml:space") is matched whole; one without is matched against the
    // local part of each attribute name.
    std::optional<std::string_view> raw_attribute(std::string_view attribute) const;
    // Open: the attribute's value with references decoded.
    std::optional<std::string> attribute(std::string_view attribute) const;

    // Text: appends the text with references decoded and line ends normalized.
    void append_text(std::string& out) const;
    // Text: the text as written, and whether it came from a CDATA section.
    std::string_view raw_text() const { return text_; }
    bool text_is_cdata() const { return text_is_cdata_; }

private:
    Token open_tag(std::size_t at);
    Token close_tag(std::size_t at);
    std::size_t find(std::string_view what, std::size_t from) const;

    std::string_view xml_;
    std::size_t pos_ = 0;
    std::string_view name_;
    std::string_view attributes_;
    std::string_view text_;
    bool text_is_cdata_ = false;
    bool pending_close_ = false;
};

// Decodes character and predefined entity references and normalizes CR LF
// and lone CR to LF, as an XML processor does for text and attribute values.
// Throws XmlError on an unknown or malformed reference.
void append_xml_text(std::string_view raw, std::string& out);

// The same for CDATA content, which holds no references.
void append_cdata_text(std::string_view raw, std::string& out);

// Appends a code point as UTF-8.
void append_utf8(char32_t cp, std::string& out);

}  // namespace formats::xlsx
