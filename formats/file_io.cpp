#include "formats/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "formats/path.h"
#include "formats/system_reason.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace formats {

namespace {

std::string reason_for(int err) { return system_reason(err, FileTask::Read); }

constexpr std::size_t kFirstReport = std::size_t{1} << 20;

std::runtime_error too_large(const std::string& path, std::size_t max_bytes) {
    return std::runtime_error("文件" + quoted_name(path) + "太大：超过 " + std::to_string(max_bytes >> 20) + " MB 的上限");
}

std::runtime_error is_a_folder(const std::string& path) {
    return std::runtime_error("无法打开文件" + quoted_name(path) + "：这是一个文件夹，不是文件");
}

std::runtime_error cannot_open(const std::string& path, int err) {
    return std::runtime_error("无法打开文件" + quoted_name(path) + "：" + reason_for(err));
}

std::runtime_error read_error(const std::string& path, int err) {
    return std::runtime_error("读取文件" + quoted_name(path) + "时出错：" + reason_for(err));
}

// A file another program is still writing (an export in progress) reads
// empty or torn; its size or modification time moving while we read it is
// the sign. Merging it would report success with wrong data.
std::runtime_error changed_while_read(const std::string& path) {
    return std::runtime_error("文件" + quoted_name(path) +
                              "在合并过程中被改动了（可能还有程序在写入它），请等它写完后再合并");
}

#ifdef _WIN32
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const std::filesystem::path& p) {
    std::error_code ec;
    Stamp s;
    s.size = std::filesystem::file_size(p, ec);
    s.written = std::filesystem::last_write_time(p, ec);
    return s;
}

std::string read_file(const std::filesystem::path& p, const std::string& path, std::size_t max_bytes,
                      const ReadProgress& progress) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) throw is_a_folder(path);
    std::unique_ptr<std::FILE, FileCloser> f(_wfopen(p.c_str(), L"rb"));
    if (!f) throw cannot_open(path, errno);
    const Stamp before = stamp_of(p);
    std::string data;
    // Sized up front: growing the string by doubling costs a tenth of a merge.
    if (before.size <= max_bytes) data.reserve(before.size);
    char buf[1 << 16];
    std::size_t next_report = kFirstReport;
    for (;;) {
        const std::size_t got = std::fread(buf, 1, sizeof buf, f.get());
        if (got == 0) break;
        if (data.size() + got > max_bytes) throw too_large(path, max_bytes);
        data.append(buf, got);
        if (progress && data.size() >= next_report) {
            progress(data);
            next_report = 2 * data.size();
        }
    }
    if (std::ferror(f.get())) throw read_error(path, errno);
    if (!(stamp_of(p) == before)) throw changed_while_read(path);
    return data;
}
#else
struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

bool same_stamp(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Opens without blocking and takes regular files only: opening a named pipe
// for reading would wait for a writer forever, and a device may never end.
// The bytes go straight into the result, sized by the file's own size; only
// what a file gives beyond that size (files under /proc record none) is
// gathered a piece at a time, so that the usual file costs no more memory
// than its size.
std::string read_file(const std::filesystem::path& p, const std::string& path, std::size_t max_bytes,
                      const ReadProgress& progress) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw cannot_open(path, errno);
    const FdCloser closer{fd};
    struct stat before {};
    if (::fstat(fd, &before) != 0) throw cannot_open(path, errno);
    if (S_ISDIR(before.st_mode)) throw is_a_folder(path);
    if (!S_ISREG(before.st_mode)) throw std::runtime_error("无法打开文件" + quoted_name(path) + "：这不是普通文件");
    // Refused before a byte is read; the loop still guards a file that grows.
    if (static_cast<std::uintmax_t>(before.st_size) > max_bytes) throw too_large(path, max_bytes);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    const auto read_some = [&](char* into, std::size_t room) {
        for (;;) {
            const ssize_t got = ::read(fd, into, room);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) throw read_error(path, errno);
        }
    };
    // Reported on, the file comes in doubling stretches, and only the room
    // read so far is ever touched.
    const auto size = static_cast<std::size_t>(before.st_size);
    std::string data;
    data.reserve(size);
    for (std::size_t filled = 0, stretch = progress ? kFirstReport : size; filled < size;) {
        data.resize(filled + std::min(stretch, size - filled));
        std::size_t got = 0;
        while (filled < data.size() && (got = read_some(data.data() + filled, data.size() - filled)) > 0) filled += got;
        data.resize(filled);
        if (got == 0 && filled < size) break;  // the file shrank
        if (progress && filled < size) progress(data);
        stretch = filled;
    }
    for (char piece[1 << 16];;) {
        const std::size_t got = read_some(piece, sizeof piece);
        if (got == 0) break;
        if (got > max_bytes - data.size()) throw too_large(path, max_bytes);
        data.append(piece, got);
    }
    struct stat after {};
    if (::fstat(fd, &after) != 0) throw read_error(path, errno);
    if (!same_stamp(before, after)) throw changed_while_read(path);
    return data;
}
#endif

}  // namespace

std::string quoted_name(const std::string& path) { return "“" + file_name(path) + "”"; }

std::string read_whole_file(const std::string& path, std::size_t max_bytes, const ReadProgress& progress) {
    return read_file(to_path(path), path, max_bytes, progress);
}

}  // namespace formats
