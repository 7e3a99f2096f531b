#pragma once
// The zip container of an .xlsx package, read from memory with limits that
// keep a hostile file from exhausting memory.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

typedef struct zip zip_t;

namespace formats::xlsx {

// No genuine workbook part comes near this once inflated; a zip bomb does.
inline constexpr std::size_t kMaxPartBytes = std::size_t{256} << 20;
// Real packages hold tens of entries; a directory of millions is an attack.
inline constexpr std::size_t kMaxEntries = 100000;

class ZipPackage {
public:
    // `bytes` must outlive the package. `name` is the file's path, for messages.
    ZipPackage(std::string_view bytes, const std::string& name);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // The inflated part, looked up by its part name without the leading "/"
    // and in any letter case (part names are case-insensitive). nullopt when
    // the package holds no such part; throws when the part is unreadable or
    // inflates beyond `max_bytes`.
    std::optional<std::string> read(std::string_view part, std::size_t max_bytes = kMaxPartBytes) const;
    bool has(std::string_view part) const;

    // The raw deflate stream of a part and its declared inflated size, for
    // benchmarks that time zlib alone against the whole reader.
    std::optional<std::string> read_compressed(std::string_view part, std::size_t* inflated_size) const;

private:
    std::optional<long long> index_of(std::string_view part) const;

    std::string name_;
    zip_t* zip_ = nullptr;
    std::map<std::string, long long, std::less<>> index_;
};

// Lower case, forward slashes, no leading slash: the key under which parts are found.
std::string normalized_part_name(std::string_view part);

}  // namespace formats::xlsx
