#include "formats/reader/container_kind.h"

#include "formats/cfb/layout.h"
#include "formats/little_endian.h"
#include "formats/zip/zip_layout.h"

namespace formats {

namespace {

// A BOF record (type 0x0009, 0x0209, 0x0409 or 0x0809, then a short length)
// opens the bare BIFF stream.
bool is_bare_biff(std::string_view b) {
    if (b.size() < 8 || b[0] != '\x09') return false;
    const auto hi = static_cast<unsigned char>(b[1]);
    const std::uint16_t len = le16(b, 2);
    return (hi == 0x00 || hi == 0x02 || hi == 0x04 || hi == 0x08) && len >= 4 && len <= 32;
}

// A package opens with its first entry, or, when empty, with its end record.
bool is_zip(std::string_view b) {
    if (b.size() < 4) return false;
    const std::uint32_t signature = le32(b, 0);
    return signature == zip::kLocalSignature || signature == zip::kEndSignature;
}

}  // namespace

Container container_of(std::string_view bytes) {
    if (bytes.starts_with(cfb::kMagic)) return Container::kCompoundFile;
    if (is_bare_biff(bytes)) return Container::kBareBiff;
    if (is_zip(bytes)) return Container::kZip;
    return Container::kNone;
}

}  // namespace formats
