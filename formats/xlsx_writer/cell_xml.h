#pragma once
// One cell as sheet XML: <c r="B7" ...>...</c>. Text goes inline, so that no
// table of all the workbook's strings has to be held until the end.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/cell.h"

namespace formats::xlsx_writer {

// "B7" for row 6, column 1.
void append_reference(std::string& out, std::uint32_t row, std::uint32_t col);

// `style` is the cellXfs index, 0 for none.
void append_number(std::string& out, std::uint32_t row, std::uint32_t col, double v, std::uint32_t style);
void append_text(std::string& out, std::uint32_t row, std::uint32_t col, std::string_view utf8);
void append_bool(std::string& out, std::uint32_t row, std::uint32_t col, bool v);
void append_error(std::string& out, std::uint32_t row, std::uint32_t col, ErrorCode code);

// Text as element content: markup characters as entities, characters XML
// cannot carry (control characters, U+FFFE, U+FFFF, and a carriage return,
// which a parser would turn into a line feed) as _xHHHH_, an underscore that
// would read as such an escape as _x005F_, and invalid UTF-8 as U+FFFD.
void append_escaped(std::string& out, std::string_view utf8);
// The same for an attribute value in double quotes.
void append_attribute(std::string& out, std::string_view utf8);

}  // namespace formats::xlsx_writer
