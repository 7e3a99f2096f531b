// Arbitrary bytes into the .xlsx reader, from the zip container up.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/xlsx/xlsx_reader.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzing::run_reader([&] { return formats::read_xlsx(bytes, "fuzz.xlsx"); });
    return 0;
}
