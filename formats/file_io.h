#pragma once
// Whole-file reads with the Chinese failure messages users see.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace formats {

// Inputs larger than this are refused rather than read into memory.
inline constexpr std::size_t kMaxInputBytes = std::size_t{512} << 20;

// Called with the bytes read so far, each time they have doubled from a
// megabyte on, so that a caller who can tell early that the file is of no use
// stops the read by throwing.
using ReadProgress = std::function<void(std::string_view bytes_so_far)>;

// Reads the whole file, opened read-only and closed on every path. Throws
// std::runtime_error naming the file when it is missing, a folder, unreadable,
// larger than `max_bytes`, or changed while it was read.
std::string read_whole_file(const std::string& path, std::size_t max_bytes = kMaxInputBytes,
                            const ReadProgress& progress = {});

// A file read a window at a time, with read_whole_file's checks: a regular
// file, opened read-only, at most `max_bytes`, unchanged while it is read
// (size and modification time, checked by finish()). Closed on destruction.
class InputFile {
public:
    explicit InputFile(const std::string& path, std::size_t max_bytes = kMaxInputBytes);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to `room` bytes into `into`; 0 only at the end of the file.
    std::size_t read(char* into, std::size_t room);
    // Back to the first byte, for another pass.
    void rewind();
    // Throws when the file changed since it was opened.
    void finish();
    const std::string& path() const { return path_; }
    // The size when opened.
    std::uint64_t size() const { return stamp_.size; }

    // Size and modification time, the sign of a change while a file is read.
    struct Stamp {
        std::uint64_t size, modified, modified_fraction;
        bool operator==(const Stamp&) const = default;
    };

private:
    std::string path_;
    std::size_t max_bytes_;
    std::size_t offset_ = 0;
#ifdef _WIN32
    void* handle_;
#else
    int fd_;
#endif
    Stamp stamp_;  // when opened
};

// “name” with the Chinese quotation marks messages use, made printable
// (formats/printable_name.h).
std::string quoted_name(const std::string& path);

}  // namespace formats
