#include "formats/xlsx_writer/spool.h"

#include <cerrno>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#endif

namespace formats::xlsx_writer {

namespace {

// A short read with no errno set means the file was cut short under us.
[[noreturn]] void fail() { throw std::system_error(errno ? errno : EIO, std::generic_category()); }

#ifdef _WIN32
// The C library's tmpfile() makes its file in the root of the current drive,
// where a user may not write. Ours goes in the user's temporary folder and is
// deleted by the system when closed, also when the program is killed.
std::FILE* unnamed_temp_file() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH) {
        errno = ENOENT;
        return nullptr;
    }
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring path = std::wstring(folder) + L"tamsorel-" + std::to_wstring(::GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(serial++) + L".tmp";
        const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            errno = EACCES;
            return nullptr;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(h);
            return nullptr;
        }
        std::FILE* f = ::_fdopen(fd, "w+b");
        if (!f) ::_close(fd);
        return f;
    }
    errno = EEXIST;
    return nullptr;
}
#else
std::FILE* unnamed_temp_file() { return std::tmpfile(); }
#endif

}  // namespace

Spool::~Spool() {
    if (file_) std::fclose(file_);
}

Piece Spool::append(std::string_view compressed, std::uint64_t raw_size, std::uint32_t crc) {
    if (!file_) {
        errno = 0;
        file_ = unnamed_temp_file();
        if (!file_) fail();
    }
    // Reads move the position; every write goes to the end.
    if (fseeko(file_, 0, SEEK_END) != 0) fail();
    if (!compressed.empty() && std::fwrite(compressed.data(), 1, compressed.size(), file_) != compressed.size()) fail();
    const Piece piece{size_, compressed.size(), raw_size, crc};
    size_ += compressed.size();
    return piece;
}

void Spool::read(const Piece& piece, const std::function<void(std::string_view)>& sink) {
    if (piece.stored_size == 0) return;
    if (std::fflush(file_) != 0) fail();
    std::string buffer(std::size_t{1} << 16, '\0');
    for (std::uint64_t done = 0; done < piece.stored_size;) {
        const std::uint64_t left = piece.stored_size - done;
        const std::size_t n = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        // The sink may append to the spool between slices: seek each time.
        errno = 0;
        if (fseeko(file_, static_cast<off_t>(piece.offset + done), SEEK_SET) != 0) fail();
        if (std::fread(buffer.data(), 1, n, file_) != n) fail();
        done += n;
        sink(std::string_view(buffer.data(), n));
    }
}

}  // namespace formats::xlsx_writer
