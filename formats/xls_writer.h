#pragma once
// Writes legacy Excel 97-2003 workbooks: BIFF8 records in a Compound File.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/cell.h"
#include "formats/workbook_writer.h"

namespace formats {

inline constexpr std::uint32_t kXlsMaxRows = 65536;
inline constexpr std::uint32_t kXlsMaxCols = 256;
// FORMAT records a workbook may hold, ours for dates among them.
inline constexpr std::size_t kXlsMaxFormatRecords = 218;

class XlsWorkbook final : public WorkbookWriter {
public:
    XlsWorkbook();
    ~XlsWorkbook() override;
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    // The sheet's writes throw std::runtime_error for row > 65535, col > 255
    // or text over 32767 UTF-16 units.
    SheetWriter& add_sheet(const std::string& name) override;
    SheetWriter& add_sheet_named_after(std::string_view wanted) override;
    FormatId number_format(std::string_view code) override;
    void save(const std::string& path) const override;
    const WriterLimits& limits() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace formats
