// Arbitrary bytes into the .xlsx reader, from the zip container up; bytes
// that start as a Compound File go the way of an encrypted .xlsx, through
// decryption with Excel's built-in password.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/workbook_reader.h"
#include "formats/xlsx/xlsx_reader.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool compound = bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    fuzzing::run_reader([&] {
        return compound ? formats::read_compound_file(bytes, "fuzz.xlsx") : formats::read_xlsx(bytes, "fuzz.xlsx");
    });
    return 0;
}
