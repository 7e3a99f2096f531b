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

std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
#ifdef _WIN32
    if (folder.back() == '\\' || folder.back() == '/') return folder + name;
    return folder + "\\" + name;
#else
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
#endif
}

}  // namespace formats
