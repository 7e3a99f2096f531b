#include "formats/path.h"

namespace formats {

std::filesystem::path to_path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string from_path(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

std::string file_name(std::string_view utf8_path) {
    return from_path(to_path(utf8_path).filename());
}

}  // namespace formats
