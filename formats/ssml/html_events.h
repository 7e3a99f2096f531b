#pragma once
// Events of a document read by libxml2's lenient HTML parser, which makes
// sense of any markup at all.
#include <string>
#include <string_view>

#include "formats/ssml/ssml_events.h"

namespace formats::ssml {

// Feeds `sink` the parser's events for `utf8_text` (no byte-order mark, at
// most INT_MAX bytes). Stops early once the sink has stopped. Throws
// std::runtime_error naming `source_path` only when no parser can be made.
void parse_as_html(std::string_view utf8_text, EventSink& sink, const std::string& source_path);

}  // namespace formats::ssml
