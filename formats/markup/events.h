#pragma once
// The element and text events a markup document is read as, by the HTML
// table reader and the XML Spreadsheet reader alike. Two sources produce
// them: libxml2's lenient HTML parser, which reads anything (html_parse.h
// for a text at once, html_feed.h a window at a time), and the XML
// Spreadsheet reader's own scanner for plain documents, which gives the very
// same events far faster. Whatever consumes them cannot tell the two apart.
#include <span>
#include <string_view>

namespace formats::markup {

// One attribute of a start tag, its name folded to lower case and its value
// with character references decoded. A bare attribute (`<td nowrap>`) has no
// value at all, which is not the same as an empty one.
struct Attribute {
    std::string_view name;
    std::string_view value;
    bool has_value = true;
};

class EventSink {
public:
    virtual ~EventSink() = default;
    // `name` is folded to lower case, prefix and all ("ss:data").
    virtual void start(std::string_view name, std::span<const Attribute> attributes) = 0;
    virtual void end(std::string_view name) = 0;
    // Text may come in pieces; consecutive pieces are one run of text.
    virtual void text(std::string_view chars) = 0;
    // True once the sink wants no more events (it has failed).
    virtual bool stopped() const { return false; }
};

}  // namespace formats::markup
