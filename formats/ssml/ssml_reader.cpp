#include "formats/ssml/ssml_reader.h"

#include "formats/ssml/document_markup.h"
#include "formats/markup/html_parse.h"
#include "formats/ssml/plain_scanner.h"
#include "formats/ssml/row_collector.h"
#include "formats/ssml/ssml_paths.h"

namespace formats {

namespace ssml {

namespace {

// The rows `feed` gives, or nullopt when it declines the document.
template <class Feed>
std::optional<Rows> rows_of(Feed&& feed, const std::string& source_path) {
    RowCollector rows(source_path);
    if (!feed(rows)) return std::nullopt;
    return rows.take_rows();
}

}  // namespace

Rows rows_via_html(std::string_view utf8_text, const std::string& source_path) {
    return *rows_of(
        [&](markup::EventSink& sink) {
            markup::parse_as_html(utf8_text, sink, source_path);
            return true;
        },
        source_path);
}

std::optional<Rows> rows_via_scanner(std::string_view utf8_text, const std::string& source_path) {
    return rows_of([&](markup::EventSink& sink) { return scan_plain_document(utf8_text, sink); }, source_path);
}

}  // namespace ssml

Rows read_ssml_rows(std::string_view utf8_text, const std::string& source_path) {
    const std::string_view markup = ssml::document_markup(utf8_text, source_path);
    if (markup.empty()) return {};
    // Real exports are plain enough for the scanner; the HTML parser takes
    // whatever it declines, from the start.
    return ssml::read_either_way(markup, source_path, [&](auto&& feed) { return ssml::rows_of(feed, source_path); });
}

}  // namespace formats
