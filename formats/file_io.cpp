#include "formats/file_io.h"

#include <algorithm>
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

#ifdef _WIN32
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string read_file(const std::filesystem::path& p, const std::string& path, std::size_t max_bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) throw is_a_folder(path);
    std::unique_ptr<std::FILE, FileCloser> f(_wfopen(p.c_str(), L"rb"));
    if (!f) throw cannot_open(path, errno);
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
    if (std::ferror(f.get())) throw read_error(path, errno);
    return data;
}
#else
struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

// Opens without blocking and takes regular files only: opening a named pipe
// for reading would wait for a writer forever, and a device may never end.
// The bytes go straight into the result, sized by the file's own size.
std::string read_file(const std::filesystem::path& p, const std::string& path, std::size_t max_bytes) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw cannot_open(path, errno);
    const FdCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw cannot_open(path, errno);
    if (S_ISDIR(st.st_mode)) throw is_a_folder(path);
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("无法打开文件" + quoted_name(path) + "：这不是普通文件");
    // Refused before a byte is read; the loop still guards a file that grows.
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) throw too_large(path, max_bytes);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (data.size() == max_bytes) {
                char extra;
                const ssize_t got = ::read(fd, &extra, 1);
                if (got > 0) throw too_large(path, max_bytes);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) throw read_error(path, errno);
                break;
            }
            data.resize(std::min(max_bytes, data.size() + std::max<std::size_t>(data.size(), 1 << 16)));
        }
        const ssize_t got = ::read(fd, data.data() + filled, data.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw read_error(path, errno);
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    data.resize(filled);
    return data;
}
#endif

}  // namespace

std::string quoted_name(const std::string& path) { return "“" + file_name(path) + "”"; }

std::string read_whole_file(const std::string& path, std::size_t max_bytes) {
    return read_file(to_path(path), path, max_bytes);
}

}  // namespace formats
