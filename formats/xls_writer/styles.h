#pragma once
// The XF (cell format) indices the sheets refer to; the globals stream writes
// the matching XF records in this order.
#include <cstdint>

namespace formats::xls_writer {

inline constexpr std::uint16_t kDefaultXf = 15;   // first cell XF after the 15 style XFs
inline constexpr std::uint16_t kDateXf = 16;      // yyyy-mm-dd
inline constexpr std::uint16_t kDateTimeXf = 17;  // yyyy-mm-dd hh:mm:ss
inline constexpr std::uint16_t kTimeXf = 18;      // hh:mm:ss
inline constexpr std::uint16_t kFirstKeptXf = 19; // then one for each number format kept from the inputs

// FORMAT numbers from 164 on are the workbook's own: first the three date
// formats of the XFs above, then the kept codes.
inline constexpr std::uint16_t kFirstCustomFormat = 164;
inline constexpr std::uint16_t kOwnDateFormats = 3;

// Row height in twips: what Excel gives the rows of the default font, Arial 10 pt.
inline constexpr std::uint16_t kRowHeight = 255;

}  // namespace formats::xls_writer
