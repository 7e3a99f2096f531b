#include "formats/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "formats/path.h"
#include "formats/printable_name.h"
#include "formats/system_reason.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace formats {

namespace {

constexpr std::size_t kFirstReport = std::size_t{1} << 20;

std::runtime_error too_large(const std::string& path, std::size_t max_bytes) {
    return std::runtime_error("文件" + quoted_name(path) + "太大：超过 " + std::to_string(max_bytes >> 20) + " MB 的上限");
}

std::runtime_error is_a_folder(const std::string& path) {
    return std::runtime_error("无法打开文件" + quoted_name(path) + "：这是一个文件夹，不是文件");
}

// A file another program is still writing (an export in progress) reads
// empty or torn; its size or modification time moving while we read it is
// the sign. Merging it would report success with wrong data.
std::runtime_error changed_while_read(const std::string& path) {
    return std::runtime_error("文件" + quoted_name(path) +
                              "在合并过程中被改动了（可能还有程序在写入它），请等它写完后再合并");
}

using Stamp = InputFile::Stamp;

#ifdef _WIN32
std::runtime_error cannot_open(const std::string& path, DWORD err) {
    return std::runtime_error("无法打开文件" + quoted_name(path) + "：" + windows_reason(err, FileTask::Read));
}

std::runtime_error read_error(const std::string& path, DWORD err) {
    return std::runtime_error("读取文件" + quoted_name(path) + "时出错：" + windows_reason(err, FileTask::Read));
}

Stamp stamp_from(const BY_HANDLE_FILE_INFORMATION& info) {
    return {(std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
            (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime, 0};
}
Stamp stamp_of(HANDLE h, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) throw read_error(path, ::GetLastError());
    return stamp_from(info);
}
#else
std::runtime_error cannot_open(const std::string& path, int err) {
    return std::runtime_error("无法打开文件" + quoted_name(path) + "：" + system_reason(err, FileTask::Read));
}

std::runtime_error read_error(const std::string& path, int err) {
    return std::runtime_error("读取文件" + quoted_name(path) + "时出错：" + system_reason(err, FileTask::Read));
}

Stamp stamp_from(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_mtim.tv_sec),
            static_cast<std::uint64_t>(st.st_mtim.tv_nsec)};
}
Stamp stamp_of(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw read_error(path, errno);
    return stamp_from(st);
}
#endif

}  // namespace

std::string quoted_name(const std::string& path) { return "“" + printable_name(file_name(path)) + "”"; }

#ifdef _WIN32
// Shared for reading, writing and deleting, so that a file open in another
// program is still read wherever that program lets it be; one that is held
// without sharing fails with ERROR_SHARING_VIOLATION, read as such.
InputFile::InputFile(const std::string& path, std::size_t max_bytes) : path_(path), max_bytes_(max_bytes) {
    const std::filesystem::path p = to_path(path);
    const HANDLE h =
        ::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw cannot_open(path, ::GetLastError());
    handle_ = h;
    try {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(h, &info)) throw cannot_open(path, ::GetLastError());
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) throw is_a_folder(path);
        if (::GetFileType(h) != FILE_TYPE_DISK)
            throw std::runtime_error("无法打开文件" + quoted_name(path) + "：这不是普通文件");
        stamp_ = stamp_from(info);
        if (stamp_.size > max_bytes) throw too_large(path, max_bytes);
    } catch (...) {
        ::CloseHandle(h);
        throw;
    }
}

InputFile::~InputFile() { ::CloseHandle(static_cast<HANDLE>(handle_)); }

std::size_t InputFile::read(char* into, std::size_t room) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(room, std::size_t{1} << 30));
    if (!::ReadFile(static_cast<HANDLE>(handle_), into, want, &got, nullptr)) throw read_error(path_, ::GetLastError());
    if (got > max_bytes_ - offset_) throw too_large(path_, max_bytes_);
    offset_ += got;
    return got;
}

void InputFile::rewind() {
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(static_cast<HANDLE>(handle_), zero, nullptr, FILE_BEGIN))
        throw read_error(path_, ::GetLastError());
    offset_ = 0;
}

void InputFile::finish() {
    if (stamp_of(static_cast<HANDLE>(handle_), path_) != stamp_) throw changed_while_read(path_);
}
#else
// Opens without blocking and takes regular files only: opening a named pipe
// for reading would wait for a writer forever, and a device may never end.
InputFile::InputFile(const std::string& path, std::size_t max_bytes) : path_(path), max_bytes_(max_bytes) {
    const std::filesystem::path p = to_path(path);
    fd_ = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw cannot_open(path, errno);
    try {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) throw cannot_open(path, errno);
        if (S_ISDIR(st.st_mode)) throw is_a_folder(path);
        if (!S_ISREG(st.st_mode)) throw std::runtime_error("无法打开文件" + quoted_name(path) + "：这不是普通文件");
        if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) throw too_large(path, max_bytes);
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        stamp_ = stamp_from(st);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

InputFile::~InputFile() { ::close(fd_); }

std::size_t InputFile::read(char* into, std::size_t room) {
    for (;;) {
        const ssize_t got = ::read(fd_, into, room);
        if (got >= 0) {
            if (static_cast<std::size_t>(got) > max_bytes_ - offset_) throw too_large(path_, max_bytes_);
            offset_ += static_cast<std::size_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) throw read_error(path_, errno);
    }
}

void InputFile::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) != 0) throw read_error(path_, errno);
    offset_ = 0;
}

void InputFile::finish() {
    if (stamp_of(fd_, path_) != stamp_) throw changed_while_read(path_);
}
#endif

// The bytes go straight into the result, sized by the file's own size; only
// what a file gives beyond that size (files under /proc record none) is
// gathered a piece at a time, so that the usual file costs no more memory
// than its size. Reported on, the file comes in doubling stretches, and only
// the room read so far is ever touched.
std::string read_whole_file(const std::string& path, std::size_t max_bytes, const ReadProgress& progress) {
    InputFile file(path, max_bytes);
    const auto size = static_cast<std::size_t>(file.size());
    std::string data;
    data.reserve(size);
    for (std::size_t filled = 0, stretch = progress ? kFirstReport : size; filled < size;) {
        data.resize(filled + std::min(stretch, size - filled));
        std::size_t got = 0;
        while (filled < data.size() && (got = file.read(data.data() + filled, data.size() - filled)) > 0) filled += got;
        data.resize(filled);
        if (got == 0 && filled < size) break;  // the file shrank
        if (progress && filled < size) progress(data);
        stretch = filled;
    }
    // Refused by read() once the file grows past `max_bytes`.
    for (char piece[1 << 16];;) {
        const std::size_t got = file.read(piece, sizeof piece);
        if (got == 0) break;
        data.append(piece, got);
    }
    file.finish();
    return data;
}

}  // namespace formats
