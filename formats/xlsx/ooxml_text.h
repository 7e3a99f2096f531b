#pragma once
// Text conventions of SpreadsheetML string values.
#include <optional>
#include <string>
#include <string_view>

#include "formats/cell.h"

namespace formats::xlsx {

// Replaces each _xHHHH_ escape (a UTF-16 code unit that XML cannot carry,
// such as _x000D_ for a carriage return; _x005F_ escapes the underscore)
// with the character it stands for. Surrogate pairs written as two escapes
// join; a lone surrogate becomes U+FFFD. Invalid UTF-8 is dropped, so the
// result is always valid UTF-8; `known_valid_utf8` spares the check for
// text already known to be.
void decode_ooxml_escapes(std::string& text, bool known_valid_utf8 = false);

class XmlScanner;

// The text of one <t> element, gathered from its text tokens. Without
// xml:space="preserve" Excel drops the whitespace written around the text,
// but not whitespace written as character references (&#xA;).
class TextRun {
public:
    void start(bool preserve);
    void add(const XmlScanner& scanner);
    // The text, trimmed unless preserved; valid until the next start().
    std::string& finish();

private:
    std::string text_;
    std::size_t keep_ = 0;  // length up to the end of the last non-whitespace token content
    bool preserve_ = true;
};

// An ISO 8601 date, date-time or time (t="d" cells) as a 1900-system serial
// and its kind; nullopt when the text is no such value. A zone suffix is
// ignored: the serial keeps the wall-clock time written.
std::optional<DateTime> iso8601_to_serial(std::string_view text);

}  // namespace formats::xlsx
