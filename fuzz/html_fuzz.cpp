// Arbitrary bytes into the reading of HTML tables: once straight into the
// table reader (made valid UTF-8 first, as it requires), and once the way a
// workbook merge reaches it, the kind told from the bytes and the text
// decoded by the charset they declare or show.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/html/html_table.h"
#include "formats/reader/lookalike.h"
#include "formats/text_decode.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = formats::utf8_lossy(bytes);
    fuzzing::run_reader([&] { return formats::read_html_table(text, "fuzz.xls").value_or(formats::Rows{}); });
    fuzzing::run_reader([&] { return formats::read_lookalike(bytes, "fuzz.xls").value_or(formats::Rows{}); });
    return 0;
}
