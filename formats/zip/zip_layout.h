#pragma once
// The zip records an .xlsx package is made of, as the reader takes them apart
// and the writer puts them together: signatures, and each record's fields as
// byte offsets from its start. All numbers are little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/little_endian.h"

namespace formats::zip {

constexpr std::uint32_t kLocalSignature = 0x04034b50;    // "PK\3\4"
constexpr std::uint32_t kEntrySignature = 0x02014b50;    // "PK\1\2"
constexpr std::uint32_t kEndSignature = 0x06054b50;      // "PK\5\6"
constexpr std::uint32_t kEnd64Signature = 0x06064b50;    // "PK\6\6"
constexpr std::uint32_t kLocatorSignature = 0x07064b50;  // "PK\6\7"

constexpr std::uint16_t kStored = 0, kDeflated = 8;
// The version a reader needs: 2.0 for deflate, 4.5 for Zip64 fields.
constexpr std::uint16_t kVersionDeflate = 20, kVersionZip64 = 45;
// A 32-bit size or offset, or a 16-bit count, at its highest value says that
// the Zip64 record holds the real one.
constexpr std::uint32_t kSaturated32 = 0xFFFFFFFF;
constexpr std::uint16_t kSaturated16 = 0xFFFF;
// The extra field that holds those real values.
constexpr std::uint16_t kZip64ExtraId = 0x0001;

// The header in front of each entry's bytes, followed by its name and extra field.
namespace local {
constexpr std::size_t kVersion = 4, kFlags = 6, kMethod = 8, kTime = 10, kDate = 12, kCrc = 14, kStoredSize = 18,
                      kRawSize = 22, kNameSize = 26, kExtraSize = 28, kSize = 30;
}

// One central directory record per entry, followed by its name, extra field and comment.
namespace entry {
constexpr std::size_t kMadeBy = 4, kVersion = 6, kFlags = 8, kMethod = 10, kTime = 12, kDate = 14, kCrc = 16,
                      kStoredSize = 20, kRawSize = 24, kNameSize = 28, kExtraSize = 30, kCommentSize = 32,
                      kDisk = 34, kInternal = 36, kExternal = 38, kLocalOffset = 42, kSize = 46;
}

// The end record, last in the file but for its comment.
namespace end {
constexpr std::size_t kDisk = 4, kDirectoryDisk = 6, kDiskEntries = 8, kEntries = 10, kDirectorySize = 12,
                      kDirectoryOffset = 16, kCommentSize = 20, kSize = 22;
}

// The Zip64 end record, with 64-bit counts, size and offset.
namespace end64 {
constexpr std::size_t kRecordSize = 4, kMadeBy = 12, kVersion = 14, kDisk = 16, kDirectoryDisk = 20,
                      kDiskEntries = 24, kEntries = 32, kDirectorySize = 40, kDirectoryOffset = 48, kSize = 56;
}

// Just before the end record: where the Zip64 end record lies.
namespace locator {
constexpr std::size_t kDirectoryDisk = 4, kEnd64Offset = 8, kDisks = 16, kSize = 20;
}

}  // namespace formats::zip
