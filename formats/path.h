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

// One thing a folder holds. A link (a symbolic link, or on Windows a
// junction) is told apart, so that a walk through
// sub-folders can decline to follow it.
struct FolderEntry {
    std::string name;
    bool is_folder = false;  // a folder, or a link that leads to one
    bool is_link = false;
};

// What `folder` holds, hidden and system files among them, without "." and
// "..", in no particular order. Sets `error` and returns nothing when the
// folder cannot be listed. (std::filesystem's listing reads a long, prefixed
// path wrong on Windows.)
std::vector<FolderEntry> folder_entries(const std::string& folder, std::error_code& error);
// The names alone of folder_entries().
std::vector<std::string> folder_names(const std::string& folder, std::error_code& error);

}  // namespace formats
