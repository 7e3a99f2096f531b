#include "formats/xlsx_writer/spool.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/save/temp_files.h"
#include "formats/system_reason.h"
#include "formats/workbook_writer.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace formats::xlsx_writer {

namespace {

namespace fs = std::filesystem;

// A short read or write with no errno set means the file was cut short under us.
std::error_code last_errno() { return {errno ? errno : EIO, std::generic_category()}; }

#ifdef _WIN32
std::FILE* stream_of(HANDLE h, std::error_code& error) {
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        error = last_errno();
        ::CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = ::_fdopen(fd, "w+b");
    if (!f) {
        error = last_errno();
        ::_close(fd);
    }
    return f;
}

// Creates `path` anew, deleted by the system when closed, also when the
// program is killed. Sets `taken` when a file of that name exists already,
// for the caller to try another name.
std::FILE* create_deleted_on_close(const wchar_t* path, DWORD share, bool& taken, std::error_code& error) {
    taken = false;
    const HANDLE h = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return stream_of(h, error);
    const DWORD err = ::GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) taken = true;
    else error = std::error_code(static_cast<int>(err), std::system_category());
    return nullptr;
}

// The name is the save's pattern, so that the sweep of a later save removes
// one that a crash of the system left behind.
std::FILE* spool_beside(const fs::path& target, std::error_code& error, fs::path&) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        bool taken = false;
        std::FILE* f =
            create_deleted_on_close(save::temp_name_for(target, attempt).c_str(), FILE_SHARE_DELETE, taken, error);
        if (!taken) return f;
    }
    error = std::error_code(EEXIST, std::generic_category());
    return nullptr;
}

// The C library's tmpfile() makes its file in the root of the current drive,
// where a user may not write: a workbook without a target spools in the
// user's temporary folder.
std::FILE* spool_in_temp_folder(std::error_code& error) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH) {
        error = std::error_code(ENOENT, std::generic_category());
        return nullptr;
    }
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring path = std::wstring(folder) + L"tamsorel-" + std::to_wstring(::GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(serial++) + L".tmp";
        bool taken = false;
        std::FILE* f = create_deleted_on_close(path.c_str(), 0, taken, error);
        if (!taken) return f;
    }
    error = std::error_code(EEXIST, std::generic_category());
    return nullptr;
}
#else
std::FILE* stream_of(int fd, std::error_code& error) {
    std::FILE* f = ::fdopen(fd, "w+b");
    if (!f) {
        error = last_errno();
        ::close(fd);
    }
    return f;
}

// What open() says when the kernel or the file system has no unnamed files;
// any other failure (no room, no permission) a named file would meet alike.
bool no_unnamed_files(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

std::FILE* spool_beside(const fs::path& target, std::error_code& error, fs::path& kept_name) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return stream_of(fd, error);
    if (!no_unnamed_files(errno)) {
        error = last_errno();
        return nullptr;
    }
#endif
    // Named for as long as it takes to unlink it, under the save's pattern:
    // a program killed in between leaves a file the next save sweeps away.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = save::temp_name_for(target, attempt);
        save::TempFileGuard guard;
        guard.cover(name);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // A file system that cannot unlink an open file keeps the name
            // until the spool is closed.
            if (::unlink(name.c_str()) != 0) kept_name = name;
            guard.release();
            return stream_of(fd, error);
        }
        guard.release();  // the name may be another save's
        if (errno != EEXIST) {
            error = last_errno();
            return nullptr;
        }
    }
    error = std::error_code(EEXIST, std::generic_category());
    return nullptr;
}

std::FILE* spool_in_temp_folder(std::error_code& error) {
    errno = 0;
    std::FILE* f = std::tmpfile();
    if (!f) error = last_errno();
    return f;
}
#endif

}  // namespace

Spool::~Spool() {
    if (file_) std::fclose(file_);
    std::error_code ignored;
    if (!kept_name_.empty()) fs::remove(kept_name_, ignored);
}

void Spool::fail(std::error_code code) const {
    const std::string reason = system_reason(code, FileTask::Save);
    if (target_.empty()) throw SaveError("无法写入临时文件：" + reason);
    throw SaveError("无法保存" + quoted_name(target_) + "：" + reason);
}

Piece Spool::append(std::string_view compressed, std::uint64_t raw_size, std::uint32_t crc) {
    if (!file_) {
        std::error_code error;
        file_ = target_.empty() ? spool_in_temp_folder(error) : spool_beside(to_path(target_), error, kept_name_);
        if (!file_) fail(error);
    }
    // Reads move the position; every write goes to the end.
    errno = 0;
    if (fseeko(file_, 0, SEEK_END) != 0) fail(last_errno());
    if (!compressed.empty() && std::fwrite(compressed.data(), 1, compressed.size(), file_) != compressed.size())
        fail(last_errno());
    const Piece piece{size_, compressed.size(), raw_size, crc};
    size_ += compressed.size();
    return piece;
}

void Spool::read(const Piece& piece, const std::function<void(std::string_view)>& sink) {
    if (piece.stored_size == 0) return;
    errno = 0;
    if (std::fflush(file_) != 0) fail(last_errno());
    std::string buffer(std::size_t{1} << 16, '\0');
    for (std::uint64_t done = 0; done < piece.stored_size;) {
        const std::uint64_t left = piece.stored_size - done;
        const std::size_t n = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        // The sink may append to the spool between slices: seek each time.
        errno = 0;
        if (fseeko(file_, static_cast<off_t>(piece.offset + done), SEEK_SET) != 0) fail(last_errno());
        if (std::fread(buffer.data(), 1, n, file_) != n) fail(last_errno());
        done += n;
        sink(std::string_view(buffer.data(), n));
    }
}

}  // namespace formats::xlsx_writer
