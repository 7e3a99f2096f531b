#include "formats/ssml/ssml_reader.h"

#include <climits>
#include <stdexcept>

#include "formats/file_io.h"
#include "formats/ssml/html_events.h"
#include "formats/ssml/plain_scanner.h"
#include "formats/ssml/row_collector.h"
#include "formats/ssml/ssml_paths.h"

namespace formats {

namespace ssml {

Rows rows_via_html(std::string_view utf8_text, const std::string& source_path) {
    RowCollector collector(source_path);
    parse_as_html(utf8_text, collector, source_path);
    return collector.take_rows();
}

std::optional<Rows> rows_via_scanner(std::string_view utf8_text, const std::string& source_path) {
    RowCollector collector(source_path);
    if (!scan_plain_document(utf8_text, collector)) return std::nullopt;
    return collector.take_rows();
}

}  // namespace ssml

Rows read_ssml_rows(std::string_view utf8_text, const std::string& source_path) {
    // A byte-order mark would become stray text that the HTML parser wraps in
    // an implied paragraph; it carries nothing, so it goes.
    if (utf8_text.starts_with("\xEF\xBB\xBF")) utf8_text.remove_prefix(3);
    if (utf8_text.empty()) return {};
    if (utf8_text.size() > INT_MAX) throw std::runtime_error("文件" + quoted_name(source_path) + "太大，无法读取");
    // Real exports are plain enough for the scanner; the HTML parser takes
    // whatever it declines, from the start.
    if (auto rows = ssml::rows_via_scanner(utf8_text, source_path)) return std::move(*rows);
    return ssml::rows_via_html(utf8_text, source_path);
}

}  // namespace formats
