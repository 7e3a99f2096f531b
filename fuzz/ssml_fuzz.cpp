// Arbitrary bytes into the XML Spreadsheet reading, decoded the way the merge
// decodes them (invalid UTF-8 dropped) and parsed as lenient HTML.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/ssml/ssml_reader.h"
#include "formats/text_decode.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        formats::utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzing::run_reader([&] { return formats::read_ssml_rows(text, "fuzz.xls"); });
    return 0;
}
