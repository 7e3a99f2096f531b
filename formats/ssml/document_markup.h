#pragma once
// What every reading of an XML Spreadsheet document shares: the markup the
// parsers are given, and the choice between them.
#include <optional>
#include <string>
#include <string_view>

#include "formats/markup/html_parse.h"
#include "formats/ssml/plain_scanner.h"
#include "formats/markup/events.h"

namespace formats::ssml {

// `utf8_text` without its byte-order mark and without the document type
// declaration at its head (doctype.h). Throws std::runtime_error naming the
// file when the text is too large for the parser, or when the declaration
// never ends: what follows it would all be taken as part of it.
std::string_view document_markup(std::string_view utf8_text, const std::string& source_path);

// Reads `markup` through the scanner or, where it declines, afresh through
// the HTML parser. `read(feed)` makes its sinks, calls feed(sink), and gives
// what they gathered, or nullopt when feed returned false.
template <class Read>
auto read_either_way(std::string_view markup, const std::string& source_path, Read read) {
    if (auto result = read([&](markup::EventSink& sink) { return scan_plain_document(markup, sink); })) return std::move(*result);
    return std::move(*read([&](markup::EventSink& sink) {
        markup::parse_as_html(markup, sink, source_path);
        return true;
    }));
}

}  // namespace formats::ssml
