#pragma once
// A fast reader for XML Spreadsheet documents of the plain kind that real
// exports are. It gives exactly the events libxml2's lenient HTML parser
// gives for the same text, implied html and body elements included, and
// declines every document holding anything whose HTML treatment it does not
// reproduce, so that reading through it never changes a result.
//
// libxml2 spends most of its time formatting an error message for every tag
// it does not know as HTML and decoding text a character at a time: rows
// come about ten times as fast through the scanner (bench/xml: 50 bills of
// 1,000 rows, 0.13 s against 1.4 s on a loaded machine).
#include <libxml/xmlversion.h>

#include <string_view>

#include "formats/markup/events.h"

namespace formats::ssml {

// The promise above is about one tokenizer, and libxml2 does not keep its
// HTML tokenizer stable (2.14 rewrote it). So the scanner is used only with
// the releases it has been held against (tests/ssml/scanner_equivalence_test
// and fuzz_ssml): 2.9.14, Debian 12's. With any other, scan_plain_document
// declines every document and they all go to the HTML parser. To add a
// release, widen this test, build against that release, and keep the change
// only if both pass there.
inline constexpr bool kPlainScannerMatchesLibxml2 = LIBXML_VERSION == 20914;

// Feeds `sink` the events of `utf8_text` (valid UTF-8, no byte-order mark)
// and returns true; or returns false, perhaps part-way through the events,
// when the text holds anything it declines or the sink stops (and always
// where kPlainScannerMatchesLibxml2 is false). What it accepts:
// - before the first element, only white space and processing instructions
//   that end in "?>"; the first element's name must be no HTML element's;
// - start tags whose names are ASCII (letters, digits, ':', '-', '_', '.',
//   a letter first, under 100 characters) and whose attributes all have
//   quoted values; end tags that close the innermost open element; at most
//   4,096 elements open at once;
// - HTML elements only inside that first element, and only these, which
//   close nothing when they start: font b i u s sub sup span strong em small
//   big tt strike table title, and style, whose content is raw text (not
//   starting with an end tag, nor with a start tag of an HTML element
//   outside that list);
// - text with the references &amp; &lt; &gt; &quot; &apos;, other named
//   ones HTML knows, and numeric ones (with ';') to allowed characters;
// - outside every element, only white space, processing instructions and
//   further elements.
// It declines comments, CDATA, DOCTYPE, bare or unquoted attribute values,
// end tags that do not match, '<' or '&' that start no markup or reference,
// control characters, U+FFFE and U+FFFF, and any other HTML element.
bool scan_plain_document(std::string_view utf8_text, markup::EventSink& sink);

}  // namespace formats::ssml
