#pragma once
// The zip container of an .xlsx package, read from memory with limits that
// keep a hostile file from exhausting memory.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct inflate_state;

namespace formats::xlsx {

// No genuine workbook part comes near this once inflated; a zip bomb does.
inline constexpr std::size_t kMaxPartBytes = std::size_t{256} << 20;
// Real packages hold tens of entries; a directory of millions is an attack.
inline constexpr std::size_t kMaxEntries = 100000;

// The inflated bytes of one part, a piece at a time, so that a large sheet
// never has to sit in memory whole. The part's stored bytes are read where
// they lie in the package. Checks the cap, the declared size and the CRC as
// it goes; throws with the user's message when one fails.
class PartStream {
public:
    ~PartStream();
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    // Fills `out` with up to `max` further bytes; returns how many. 0: the end.
    std::size_t read(char* out, std::size_t max);
    // The inflated size the zip directory declares: a guide for sizing
    // buffers, never a bound (read() enforces the cap whatever it says).
    std::uint64_t size_hint() const { return declared_size_; }

private:
    friend class ZipPackage;
    PartStream(std::string name, std::string part, std::size_t max_bytes);
    [[noreturn]] void fail(const std::string& why) const;
    [[noreturn]] void fail_corrupt() const;
    std::size_t inflate_into(char* out, std::size_t max);
    std::size_t copy_into(char* out, std::size_t max);
    void count(const char* out, std::size_t produced);

    std::string name_, part_;
    std::size_t max_bytes_;
    std::string_view stored_;  // the part's bytes in the package, deflated or as they are
    std::size_t fed_ = 0;
    std::unique_ptr<inflate_state> inflater_;  // deflated parts only
    std::uint64_t declared_size_ = 0;
    std::uint32_t declared_crc_ = 0;
    std::uint32_t crc_ = 0;
    std::uint64_t total_ = 0;
    bool done_ = false;
};

class ZipPackage {
public:
    // `bytes` must outlive the package and every part opened from it. `name`
    // is the file's path, for messages. Throws when the zip directory cannot
    // be read or names one part twice.
    ZipPackage(std::string_view bytes, const std::string& name);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // A part, looked up by its part name without the leading "/" and in any
    // letter case (part names are case-insensitive); nullptr when the package
    // holds no such part. Reading throws once more than `max_bytes` come out.
    std::unique_ptr<PartStream> open(std::string_view part, std::size_t max_bytes = kMaxPartBytes) const;
    // The whole inflated part, or nullopt when there is none.
    std::optional<std::string> read(std::string_view part, std::size_t max_bytes = kMaxPartBytes) const;
    bool has(std::string_view part) const;

    // The raw deflate stream of a part and its declared inflated size, for
    // benchmarks that time inflating alone against the whole reader.
    std::optional<std::string> read_compressed(std::string_view part, std::size_t* inflated_size) const;

private:
    // One entry of the central directory.
    struct Entry {
        std::uint64_t local_header = 0;  // offset of the entry's local header
        std::uint64_t stored_size = 0;   // compressed size
        std::uint64_t size = 0;          // inflated size
        std::uint32_t crc = 0;
        std::uint16_t method = 0;        // 0 stored, 8 deflated
        std::uint16_t flags = 0;         // bit 0: encrypted
    };
    void read_directory();
    const Entry* entry(std::string_view part) const;
    std::string_view stored_bytes(const Entry& e, std::string_view part) const;

    std::string name_;
    std::string_view bytes_;
    std::vector<Entry> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

// Lower case, forward slashes, no leading slash: the key under which parts are found.
std::string normalized_part_name(std::string_view part);

}  // namespace formats::xlsx
