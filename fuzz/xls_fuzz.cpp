// Arbitrary bytes into the .xls reader, from the Compound File container up,
// through decryption with Excel's built-in password where FILEPASS says so.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/xls/xls_reader.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzing::run_reader([&] { return formats::read_xls(bytes, "fuzz.xls"); });
    return 0;
}
