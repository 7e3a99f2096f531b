#include "formats/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "formats/path.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace formats {

namespace {

std::string reason_for(int err) {
    switch (err) {
        case ENOENT: return "文件不存在";
        case EACCES:
        case EPERM: return "没有读取权限";
        case EISDIR: return "这是一个文件夹，不是文件";
        case EMFILE:
        case ENFILE: return "同时打开的文件太多";
        default: return std::strerror(err);
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::runtime_error too_large(const std::string& path, std::size_t max_bytes) {
    return std::runtime_error("文件" + quoted_name(path) + "太大：超过 " + std::to_string(max_bytes >> 20) + " MB 的上限");
}

#ifndef _WIN32
// Opens without blocking and takes regular files only: opening a named pipe
// for reading would wait for a writer forever, and a device may never end.
std::FILE* open_regular_file(const std::filesystem::path& p, const std::string& path, std::size_t max_bytes) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("无法打开文件" + quoted_name(path) + "：这不是普通文件");
    }
    // Refused before a byte is read; the read loop still guards a file that grows.
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        ::close(fd);
        throw too_large(path, max_bytes);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}
#endif

}  // namespace

std::string quoted_name(const std::string& path) { return "“" + file_name(path) + "”"; }

std::string read_whole_file(const std::string& path, std::size_t max_bytes) {
    const auto p = to_path(path);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec))
        throw std::runtime_error("无法打开文件" + quoted_name(path) + "：这是一个文件夹，不是文件");
#ifdef _WIN32
    std::unique_ptr<std::FILE, FileCloser> f(_wfopen(p.c_str(), L"rb"));
#else
    std::unique_ptr<std::FILE, FileCloser> f(open_regular_file(p, path, max_bytes));
#endif
    if (!f) throw std::runtime_error("无法打开文件" + quoted_name(path) + "：" + reason_for(errno));
    std::string data;
    // Sized up front: growing the string by doubling costs a tenth of a merge.
    if (const auto size = std::filesystem::file_size(p, ec); !ec && size <= max_bytes) data.reserve(size);
    char buf[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(buf, 1, sizeof buf, f.get());
        if (got == 0) break;
        if (data.size() + got > max_bytes) throw too_large(path, max_bytes);
        data.append(buf, got);
    }
    if (std::ferror(f.get())) throw std::runtime_error("读取文件" + quoted_name(path) + "时出错：" + reason_for(errno));
    return data;
}

}  // namespace formats
