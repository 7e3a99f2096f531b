/*
 * Rebuilds a name one decoded character at a time, copying printable ones unchanged and
 * substituting the rest.
 */
#include "formats/printable_name.h"

#include "formats/text_decode.h"

namespace formats {

namespace {

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

}  // namespace

std::string printable_name(std::string_view name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        const std::size_t n = decode_utf8(name, i, cp);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Skips a single byte, so a valid character right after a stray one still decodes.
            ++i;
            continue;
        }
        if (is_control(cp)) {
            out += "_x00";
            // Two digits suffice because is_control accepts nothing above 0x9F: 0x1B gives 1 and
            // B, hence _x001B_.
            out.push_back(digits[cp >> 4]);
            out.push_back(digits[cp & 0xF]);
            out.push_back('_');
        } else {
            out.append(name.data() + i, n);
        }
        i += n;
    }
    return out;
}

}  // namespace formats
