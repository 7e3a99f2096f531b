#include "formats/xls_writer/xl_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace formats::xls_writer {

void put_units(RecordData& rec, const char16_t* units, std::size_t n, bool wide) {
    if (rec.measuring()) {
        rec.raw(nullptr, wide ? 2 * n : n);
        return;
    }
    std::uint8_t buf[512];
    const std::size_t per_pass = wide ? sizeof buf / 2 : sizeof buf;
    while (n > 0) {
        const std::size_t k = std::min(n, per_pass);
        std::uint8_t* out = buf;
        for (std::size_t i = 0; i < k; ++i) {
            *out++ = static_cast<std::uint8_t>(units[i] & 0xFF);
            if (wide) *out++ = static_cast<std::uint8_t>(units[i] >> 8);
        }
        rec.raw(buf, static_cast<std::size_t>(out - buf));
        units += k;
        n -= k;
    }
}

namespace {

// The character count is one byte wide in a few records (FONT, BOUNDSHEET) and
// two bytes in the rest; the rest of the layout is the same.
void put_counted_string(RecordData& rec, std::string_view utf8, bool short_count) {
    std::u16string u;
    utf8_to_utf16(utf8, u);
    const bool wide = !all_below_256(u.data(), u.size());
    if (short_count) rec.u8(static_cast<std::uint8_t>(u.size()));
    else rec.u16(static_cast<std::uint16_t>(u.size()));
    rec.u8(wide ? 1 : 0);
    put_units(rec, u.data(), u.size(), wide);
}

}  // namespace

void put_short_string(RecordData& rec, std::string_view utf8) { put_counted_string(rec, utf8, true); }

void put_string(RecordData& rec, std::string_view utf8) { put_counted_string(rec, utf8, false); }

}  // namespace formats::xls_writer
