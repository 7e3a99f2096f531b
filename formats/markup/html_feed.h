#pragma once
// libxml2's lenient HTML parser fed a window of the text at a time.
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/markup/events.h"

namespace formats::markup {

// Feeds `sink` the parser's events for `utf8_text` (no byte-order mark), the
// parser taking `window` bytes at a time: given the text at once, libxml2
// copies all of it into a buffer of its own first, which for a large page
// cost as much memory again as the page and failed under an address-space
// limit. Stops once the sink has stopped. Throws std::runtime_error naming
// `source_path`, with a Chinese reason, when the parser fails on its own
// (memory, its buffers); its messages never reach a user.
void feed_html(std::string_view utf8_text, EventSink& sink, const std::string& source_path,
               std::size_t window = std::size_t{1} << 20);

}  // namespace formats::markup
