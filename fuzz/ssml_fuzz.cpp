// Arbitrary bytes into the XML Spreadsheet reading, decoded the way the merge
// decodes them (invalid UTF-8 dropped) and parsed as lenient HTML. Where our
// scanner for plain documents reads the bytes too, it must give exactly the
// HTML parser's rows or the same failure.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "formats/ssml/ssml_paths.h"
#include "formats/ssml/ssml_reader.h"
#include "formats/text_decode.h"
#include "fuzz/check.h"

namespace {

void check_scanner_agrees(const std::string& text) {
    std::optional<formats::Rows> fast;
    try {
        fast = formats::ssml::rows_via_scanner(text, "fuzz.xls");
    } catch (const std::runtime_error& e) {
        fuzzing::fail("scanner threw", e.what());
    }
    if (!fast) return;
    try {
        if (formats::ssml::rows_via_html(text, "fuzz.xls") != *fast) fuzzing::fail("scanner and HTML parser differ", text);
    } catch (const std::runtime_error&) {
        fuzzing::fail("HTML parser failed where the scanner read", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        formats::utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzing::run_reader([&] { return formats::read_ssml_rows(text, "fuzz.xls"); });
    check_scanner_agrees(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
    return 0;
}
