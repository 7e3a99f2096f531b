/*
 * Replaces a file in one step: the caller's function writes to a temporary file, whose data is
 * synced before a rename puts it over the target, so the target holds either its old content or
 * the complete new one. Failures travel up as std::system_error carrying the errno,
 * write_and_rename() removes the temporary file on the way, and save_atomically() turns them into
 * one message naming the path. On Linux the stream handed to the caller also starts writeback
 * early.
 */
#include "formats/writer/atomic_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/system_reason.h"
#include "formats/writer/temp_files.h"

namespace formats::xls_writer {

namespace {

[[noreturn]] void fail_errno(int err) { throw std::system_error(err, std::generic_category()); }

struct TempFile {
    std::FILE* file;
    int fd;
};

#if defined(__linux__)
// The file is pushed towards the disk a megabyte at a time while the rest is
// still being made, so that the closing fsync waits for the last stretch
// rather than for the whole file. The push is advice: a file system that
// cannot take it loses nothing.
struct EarlyWriteback {
    int fd;
    // `position` is the offset of the next write, `pushed` the offset where the next push starts.
    off64_t position = 0, pushed = 0;
};
constexpr off64_t kPushEvery = off64_t{1} << 20;

ssize_t writeback_write(void* cookie, const char* data, std::size_t size) {
    auto* w = static_cast<EarlyWriteback*>(cookie);
    std::size_t done = 0;
    // write() may take fewer bytes than asked or be interrupted by a signal, so the rest is
    // offered again.
    while (done < size) {
        const ssize_t n = ::write(w->fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;  // errno says why; the stream reports the failure
        done += static_cast<std::size_t>(n);
    }
    w->position += static_cast<off64_t>(size);
    // Sixteen full stream buffers of 64 KB add up to one push.
    if (w->position - w->pushed >= kPushEvery) {
        ::sync_file_range(w->fd, w->pushed, w->position - w->pushed, SYNC_FILE_RANGE_WRITE);
        w->pushed = w->position;
    }
    return static_cast<ssize_t>(size);
}

int writeback_seek(void* cookie, off64_t* offset, int whence) {
    auto* w = static_cast<EarlyWriteback*>(cookie);
    const off64_t at = ::lseek64(w->fd, *offset, whence);
    if (at < 0) return -1;
    *offset = w->position = at;
    // After a seek back, the bytes about to be overwritten must be pushed again.
    if (w->pushed > at) w->pushed = at;
    return 0;
}

int writeback_close(void* cookie) {
    auto* w = static_cast<EarlyWriteback*>(cookie);
    const int rc = ::close(w->fd);
    delete w;
    return rc;
}

// On success the stream owns `fd` and closes it; on failure the caller still has to.
std::FILE* open_stream(int fd) {
    auto* w = new EarlyWriteback{fd};
    std::FILE* f = ::fopencookie(w, "wb", {nullptr, writeback_write, writeback_seek, writeback_close});
    if (!f) delete w;
    else std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    return f;
}
#else
std::FILE* open_stream(int fd) { return ::fdopen(fd, "wb"); }
#endif

TempFile create_temp(const std::filesystem::path& target, std::filesystem::path& temp, TempFileGuard& guard) {
    for (unsigned attempt = 0;; ++attempt) {
        temp = temp_name_for(target, attempt);
        guard.cover(temp);
        // O_EXCL makes an existing file fail with EEXIST instead of being overwritten; the next
        // attempt then tries another name, up to 101 in all.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::FILE* f = open_stream(fd);
            if (!f) {
                const int err = errno;
                ::close(fd);
                std::filesystem::remove(temp);
                fail_errno(err);
            }
            return {f, fd};
        }
        const int err = errno;
        guard.release();  // the name may be another save's
        if (err != EEXIST || attempt >= 100) fail_errno(err);
    }
}

// The order matters: fsync sees only what fflush has handed to the kernel, and fclose ends the
// descriptor. fclose runs even after a failure, to free the stream, and the first error is the one
// reported.
void finish_file(const TempFile& t) {
    int err = 0;
    if (std::fflush(t.file) != 0) err = errno;
    if (!err && ::fsync(t.fd) != 0) err = errno;
    if (std::fclose(t.file) != 0 && !err) err = errno;
    if (err) fail_errno(err);
}

void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // durability of the rename is best effort
    ::fsync(fd);
    ::close(fd);
}

void write_and_rename(const std::filesystem::path& target, const std::function<void(std::FILE*)>& write) {
    std::error_code ec;
    // Checked first, so that the whole file is not written only for the rename to fail.
    if (std::filesystem::is_directory(target, ec)) fail_errno(EISDIR);
    remove_stale_temps(target);
    TempFileGuard guard;
    std::filesystem::path temp;
    const TempFile t = create_temp(target, temp, guard);
    try {
        try {
            write(t.file);
        } catch (...) {
            // Closed only here, since finish_file() closes the stream itself even when it throws.
            std::fclose(t.file);
            throw;
        }
        finish_file(t);
        if (std::rename(temp.c_str(), target.c_str()) != 0) fail_errno(errno);
        guard.release();
    } catch (...) {
        std::filesystem::remove(temp, ec);
        guard.release();
        throw;
    }
    // The rename is an entry in the folder, which the file's own fsync does not cover.
    sync_folder(target.parent_path());
}

}  // namespace

void save_atomically(const std::string& path, const std::function<void(std::FILE*)>& write) {
    const std::string prefix = "无法保存" + quoted_name(path) + "：";
    try {
        write_and_rename(to_path(path), write);
    } catch (const std::system_error& e) {
        throw std::runtime_error(prefix + system_reason(e.code(), FileTask::Save));
    } catch (const std::exception& e) {
        throw std::runtime_error(prefix + e.what());
    }
}

}  // namespace formats::xls_writer
