// Arbitrary bytes into the Compound File reader: open, walk every storage and
// read every stream. It may only succeed or throw CorruptFile with a message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/cfb/reader.h"
#include "fuzz/check.h"

namespace {

void read_all(const formats::cfb::Reader& r, std::size_t storage, int depth) {
    if (depth > 16) return;  // a storage may name an ancestor as its child
    for (const std::size_t i : r.children(storage)) {
        if (r.entry(i).type == formats::cfb::EntryType::kStorage) {
            read_all(r, i, depth + 1);
            continue;
        }
        const auto s = r.stream(i);
        // Touch every byte, so that a view past the input shows.
        volatile unsigned char sum = 0;
        for (const char c : s.bytes) sum = sum + static_cast<unsigned char>(c);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const formats::cfb::Reader r(bytes);
        read_all(r, 0, 0);
        r.find(0, "Workbook");
    } catch (const formats::cfb::CorruptFile& e) {
        fuzzing::check_message(e);
    }
    return 0;
}
