#pragma once
// Events of a document read by libxml2's lenient HTML parser, which makes
// sense of any markup at all, given the whole text at once.
#include <string>
#include <string_view>

#include "formats/markup/events.h"

namespace formats::markup {

// Feeds `sink` the parser's events for `utf8_text` (no byte-order mark, at
// most INT_MAX bytes). Stops early once the sink has stopped. Throws
// std::runtime_error naming `source_path`, with a Chinese reason, only when
// memory runs out.
void parse_as_html(std::string_view utf8_text, EventSink& sink, const std::string& source_path);

}  // namespace formats::markup
