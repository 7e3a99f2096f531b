#pragma once
// The compressed sheet data of a workbook being written, kept in one
// temporary file until the package is put together. It lies in the folder
// the workbook is saved to, where the save's own temporary file lies, so that
// a full or read-only system temporary folder cannot stop a merge whose
// output folder has room. The file has no name wherever the system allows
// (Linux: O_TMPFILE; Windows: deleted when closed), so the system removes it
// also when the program is killed; elsewhere it is named as the save's
// temporary files are and unlinked at once, and the save's sweep removes one
// that a killed program left behind.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace formats::xlsx_writer {

// A stretch of compressed bytes in the spool, with what it inflates to.
struct Piece {
    std::uint64_t offset = 0;
    std::uint64_t stored_size = 0;
    std::uint64_t raw_size = 0;
    std::uint32_t crc = 0;
};

class Spool {
public:
    // `target`: the path (UTF-8) the workbook will be saved at; the spool
    // lies in its folder, and a failure to write the spool names it. Empty:
    // the system's temporary folder, for workbooks made without a target.
    explicit Spool(std::string target = {}) : target_(std::move(target)) {}
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // Stores `compressed`, the deflated form of `raw_size` bytes of CRC `crc`.
    // Both throw SaveError, naming the target.
    Piece append(std::string_view compressed, std::uint64_t raw_size, std::uint32_t crc);
    // Hands a piece's compressed bytes to `sink` a slice at a time.
    void read(const Piece& piece, const std::function<void(std::string_view)>& sink);

private:
    [[noreturn]] void fail(std::error_code code) const;

    std::string target_;
    std::FILE* file_ = nullptr;
    std::filesystem::path kept_name_;  // a name the system would not unlink while open
    std::uint64_t size_ = 0;
};

}  // namespace formats::xlsx_writer
