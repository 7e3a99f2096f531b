#include "formats/path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace formats {

#ifdef _WIN32
namespace {

// Short paths stay as given. The margin leaves room for the temporary name a
// save adds to its target's path, and for the "\\*" a folder listing adds.
constexpr std::size_t kPlainPathLimit = 260 - 60;

std::filesystem::path lift_length_limit(std::filesystem::path p) {
    const std::wstring& native = p.native();
    if (native.size() < kPlainPathLimit || native.starts_with(LR"(\\?\)")) return p;
    // The prefix turns off the system's own clean-up of the path: slashes,
    // doubled separators, "." and ".." and a relative start must be dealt
    // with first.
    std::error_code ec;
    std::wstring full = std::filesystem::absolute(p, ec).lexically_normal().native();
    if (ec) return p;
    for (wchar_t& c : full)
        if (c == L'/') c = L'\\';
    if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

}  // namespace
#endif

std::filesystem::path to_path(std::string_view utf8) {
    std::filesystem::path p(std::u8string(utf8.begin(), utf8.end()));
#ifdef _WIN32
    return lift_length_limit(std::move(p));
#else
    return p;
#endif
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

std::vector<FolderEntry> folder_entries(const std::string& folder, std::error_code& error) {
    error.clear();
    std::vector<FolderEntry> entries;
#ifdef _WIN32
    const std::wstring pattern = (to_path(folder) / L"*").native();
    WIN32_FIND_DATAW found;
    const HANDLE h = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                        FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        error = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
        return entries;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry entry;
        entry.name = from_path(std::filesystem::path(name));
        entry.is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Only symbolic links and junctions lead elsewhere: cloud-synced
        // folders (OneDrive) are reparse points too, and hold the user's files.
        const bool reparse = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entry.is_link =
            reparse && (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
        entries.push_back(std::move(entry));
    } while (::FindNextFileW(h, &found));
    const DWORD err = ::GetLastError();
    ::FindClose(h);
    if (err != ERROR_NO_MORE_FILES) {
        error = std::error_code(static_cast<int>(err), std::system_category());
        entries.clear();
    }
#else
    std::filesystem::directory_iterator it(to_path(folder), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        FolderEntry entry;
        entry.name = from_path(it->path().filename());
        // A broken link or one that cannot be followed counts as a file: the
        // reader then names it when it cannot open it.
        std::error_code kind_error;
        entry.is_link = it->is_symlink(kind_error);
        entry.is_folder = it->is_directory(kind_error);
        entries.push_back(std::move(entry));
    }
    if (error) entries.clear();
#endif
    return entries;
}

std::vector<std::string> folder_names(const std::string& folder, std::error_code& error) {
    std::vector<std::string> names;
    for (FolderEntry& entry : folder_entries(folder, error)) names.push_back(std::move(entry.name));
    return names;
}

}  // namespace formats
