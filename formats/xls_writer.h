#pragma once
// Writes legacy Excel 97-2003 workbooks: BIFF8 records in a Compound File.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/cell.h"

namespace formats {

class XlsSheet;

class XlsWorkbook {
public:
    XlsWorkbook();
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    // Throws std::runtime_error (Chinese message) for an empty name, one over
    // 31 characters, one holding []:*?/\ or one that repeats another sheet's name.
    XlsSheet& add_sheet(const std::string& name);

    // Writes to a temporary file beside `path`, then renames it over `path`;
    // a failed save leaves `path` as it was and removes the temporary file.
    void save(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class XlsSheet {
public:
    // A later write to the same cell replaces the earlier one. Throws
    // std::runtime_error for row > 65535, col > 255 or text over 32767 UTF-16 units.
    void write(std::uint32_t row, std::uint32_t col, const Cell& value);
    // The same for a text cell, without making a Cell of it first.
    void write_text(std::uint32_t row, std::uint32_t col, std::string_view utf8);

    struct Impl;
    explicit XlsSheet(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

inline constexpr std::uint32_t kXlsMaxRows = 65536;
inline constexpr std::uint32_t kXlsMaxCols = 256;

}  // namespace formats
