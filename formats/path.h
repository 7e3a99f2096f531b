#pragma once
// Every path the program touches passes through here, so that UTF-8 names
// (the output itself is "合并表.xls") survive on Windows as well as on Linux.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace formats {

// On Windows a long path (near the 260 characters the plain API takes, and
// beyond) comes back absolute with the \\?\ prefix that lifts the limit, so
// that every call made with it works whatever its length.
std::filesystem::path to_path(std::string_view utf8);
std::string from_path(const std::filesystem::path& p);
// The last component of a path, for messages that name a file.
std::string file_name(std::string_view utf8_path);
// `name` inside `folder`, joined as the platform joins paths: with its
// separator unless `folder` ends in one ("\\" or "/" on Windows, "/" elsewhere).
std::string join_path(const std::string& folder, const std::string& name);

// The names of what `folder` holds, hidden and system files among them,
// without "." and "..", in no particular order. Sets `error` and returns
// nothing when the folder cannot be listed. (std::filesystem's listing reads
// a long, prefixed path wrong on Windows.)
std::vector<std::string> folder_names(const std::string& folder, std::error_code& error);

}  // namespace formats
