#pragma once
// The two ways read_ssml_rows can take, each on its own, so that tests can
// hold them against each other.
#include <optional>
#include <string>
#include <string_view>

#include "formats/cell.h"

namespace formats::ssml {

// Through libxml2's lenient HTML parser: reads anything.
Rows rows_via_html(std::string_view utf8_text, const std::string& source_path);

// Through our scanner: nullopt when it declines the document (or would fail
// on it; the HTML path then gives the very same failure), and always when
// the scanner is not known to match this libxml2 (kPlainScannerMatchesLibxml2).
std::optional<Rows> rows_via_scanner(std::string_view utf8_text, const std::string& source_path);

}  // namespace formats::ssml
