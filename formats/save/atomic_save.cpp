#include "formats/save/atomic_save.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/save/temp_files.h"
#include "formats/system_reason.h"
#include "formats/workbook_writer.h"

namespace formats::save {

namespace {

[[noreturn]] void fail_errno(int err) { throw std::system_error(err, std::generic_category()); }

#ifdef _WIN32
[[noreturn]] void fail_windows(DWORD err) { throw std::system_error(static_cast<int>(err), std::system_category()); }

struct TempFile {
    std::FILE* file;
    HANDLE handle;  // owned by `file`
};

// Shared for deletion only: a stop from the console (see TempFileGuard) can
// then remove the file while it is still open here.
TempFile create_temp(const std::filesystem::path& target, std::filesystem::path& temp, TempFileGuard& guard) {
    for (unsigned attempt = 0;; ++attempt) {
        temp = temp_name_for(target, attempt);
        guard.cover(temp);
        const HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_WRONLY | _O_BINARY);
            std::FILE* f = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
            if (!f) {
                const int err = errno;
                if (fd < 0) ::CloseHandle(h);
                else ::_close(fd);
                ::DeleteFileW(temp.c_str());
                fail_errno(err);
            }
            std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
            return {f, h};
        }
        const DWORD err = ::GetLastError();
        guard.release();  // the name may be another save's
        if ((err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) || attempt >= 100) fail_windows(err);
    }
}

void finish_file(const TempFile& t) {
    int err = 0;
    DWORD windows_err = 0;
    if (std::fflush(t.file) != 0) err = errno;
    if (!err && !::FlushFileBuffers(t.handle)) windows_err = ::GetLastError();
    if (std::fclose(t.file) != 0 && !err && !windows_err) err = errno;
    if (windows_err) fail_windows(windows_err);
    if (err) fail_errno(err);
}

// Whether another program holds `target` open without letting it be
// replaced, as Excel and WPS hold the workbooks they show. Replacing such a
// file fails with "access denied", which would send the user looking at
// permissions instead of at the open workbook.
bool held_by_another_program(const std::filesystem::path& target) {
    const HANDLE h = ::CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    const DWORD err = ::GetLastError();
    return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION;
}

// One step, and on disk before it returns: the earlier result is either
// still there whole or replaced whole.
void put_in_place(const std::filesystem::path& temp, const std::filesystem::path& target) {
    if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    DWORD err = ::GetLastError();
    if (err == ERROR_ACCESS_DENIED && held_by_another_program(target)) err = ERROR_SHARING_VIOLATION;
    fail_windows(err);
}

// MOVEFILE_WRITE_THROUGH already waited for the folder's entry.
void sync_folder(const std::filesystem::path&) {}
#else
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
    off64_t position = 0, pushed = 0;
};
constexpr off64_t kPushEvery = off64_t{1} << 20;

ssize_t writeback_write(void* cookie, const char* data, std::size_t size) {
    auto* w = static_cast<EarlyWriteback*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(w->fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;  // errno says why; the stream reports the failure
        done += static_cast<std::size_t>(n);
    }
    w->position += static_cast<off64_t>(size);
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
    if (w->pushed > at) w->pushed = at;
    return 0;
}

int writeback_close(void* cookie) {
    auto* w = static_cast<EarlyWriteback*>(cookie);
    const int rc = ::close(w->fd);
    delete w;
    return rc;
}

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

void finish_file(const TempFile& t) {
    int err = 0;
    if (std::fflush(t.file) != 0) err = errno;
    if (!err && ::fsync(t.fd) != 0) err = errno;
    if (std::fclose(t.file) != 0 && !err) err = errno;
    if (err) fail_errno(err);
}

void put_in_place(const std::filesystem::path& temp, const std::filesystem::path& target) {
    if (std::rename(temp.c_str(), target.c_str()) != 0) fail_errno(errno);
}

void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // durability of the rename is best effort
    ::fsync(fd);
    ::close(fd);
}
#endif

void write_and_rename(const std::filesystem::path& target, const std::function<void(std::FILE*)>& write) {
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) fail_errno(EISDIR);
    remove_stale_temps(target);
    TempFileGuard guard;
    std::filesystem::path temp;
    const TempFile t = create_temp(target, temp, guard);
    try {
        try {
            write(t.file);
        } catch (...) {
            std::fclose(t.file);
            throw;
        }
        finish_file(t);
        put_in_place(temp, target);
        guard.release();
    } catch (...) {
        std::filesystem::remove(temp, ec);
        guard.release();
        throw;
    }
    sync_folder(target.parent_path());
}

}  // namespace

void save_atomically(const std::string& path, const std::function<void(std::FILE*)>& write) {
    const std::string prefix = "无法保存" + quoted_name(path) + "：";
    try {
        write_and_rename(to_path(path), write);
    } catch (const SaveError&) {
        throw;
    } catch (const std::system_error& e) {
        throw SaveError(prefix + system_reason(e.code(), FileTask::Save));
    } catch (const std::exception& e) {
        throw SaveError(prefix + e.what());
    }
}

}  // namespace formats::save
