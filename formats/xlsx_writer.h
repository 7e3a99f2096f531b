#pragma once
// Writes Office Open XML workbooks (.xlsx). Rows are turned into sheet XML and
// compressed as they come, into a temporary file beside the result (see
// xlsx_writer/spool.h), so that memory stays small whatever the sheet's size;
// the package is put together when saved.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/cell.h"
#include "formats/workbook_writer.h"

namespace formats {

inline constexpr std::uint32_t kXlsxMaxRows = 1048576;
inline constexpr std::uint32_t kXlsxMaxCols = 16384;

class XlsxWorkbook final : public WorkbookWriter {
public:
    // `target`: the path save() will be given, whose folder holds the
    // compressed rows until then; a failure to write them throws SaveError
    // naming it. Without one they go to the system's temporary folder.
    explicit XlsxWorkbook(std::string target = {});
    ~XlsxWorkbook() override;
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // The sheet's writes throw std::runtime_error for row > 1048575, col >
    // 16383 or text over 32767 UTF-16 units.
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
