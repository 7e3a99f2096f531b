#pragma once
// The fixed layout of a Compound File shared by the reader and the writer:
// header fields, special sector numbers and the directory entry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/little_endian.h"

namespace formats::cfb {

inline constexpr std::string_view kMagic{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

inline constexpr std::size_t kHeaderSize = 512;
inline constexpr std::size_t kEntrySize = 128;
inline constexpr std::size_t kMiniSectorSize = 64;
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;
inline constexpr std::size_t kHeaderDifatEntries = 109;
inline constexpr std::size_t kMaxNameChars = 31;  // plus the terminating zero

// Sector numbers with a meaning of their own in the allocation tables.
inline constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;  // a missing sibling or child

// Header field offsets.
namespace header {
inline constexpr std::size_t kClassId = 0x08;
inline constexpr std::size_t kMinorVersion = 0x18;
inline constexpr std::size_t kMajorVersion = 0x1A;
inline constexpr std::size_t kByteOrder = 0x1C;
inline constexpr std::size_t kSectorShift = 0x1E;
inline constexpr std::size_t kMiniSectorShift = 0x20;
inline constexpr std::size_t kDirectorySectors = 0x28;
inline constexpr std::size_t kFatSectors = 0x2C;
inline constexpr std::size_t kFirstDirectorySector = 0x30;
inline constexpr std::size_t kMiniStreamCutoff = 0x38;
inline constexpr std::size_t kFirstMiniFatSector = 0x3C;
inline constexpr std::size_t kMiniFatSectors = 0x40;
inline constexpr std::size_t kFirstDifatSector = 0x44;
inline constexpr std::size_t kDifatSectors = 0x48;
inline constexpr std::size_t kDifat = 0x4C;
}  // namespace header

// Directory entry field offsets.
namespace entry {
inline constexpr std::size_t kName = 0x00;  // UTF-16LE, zero-terminated
inline constexpr std::size_t kNameBytes = 0x40;
inline constexpr std::size_t kType = 0x42;
inline constexpr std::size_t kColor = 0x43;
inline constexpr std::size_t kLeft = 0x44;
inline constexpr std::size_t kRight = 0x48;
inline constexpr std::size_t kChild = 0x4C;
inline constexpr std::size_t kClassId = 0x50;
inline constexpr std::size_t kStartSector = 0x74;
inline constexpr std::size_t kSize = 0x78;
}  // namespace entry

enum class EntryType : std::uint8_t { kEmpty = 0, kStorage = 1, kStream = 2, kRoot = 5 };
enum class Color : std::uint8_t { kRed = 0, kBlack = 1 };

// Its fields are little-endian.
using formats::le16;
using formats::le32;
using formats::le64;

// Names compare as the format orders directory entries: shorter first, then
// character by character in upper case. Only ASCII letters are folded, which
// is all the names we look for and write need.
int compare_names(std::u16string_view a, std::u16string_view b);
bool same_name(std::u16string_view a, std::u16string_view b);

// UTF-8 to UTF-16 and back for entry names. utf16_name throws std::invalid_argument
// on malformed UTF-8; to_utf8 turns unpaired surrogates into U+FFFD.
std::u16string utf16_name(std::string_view utf8);
std::string utf8_name(std::u16string_view utf16);

}  // namespace formats::cfb
