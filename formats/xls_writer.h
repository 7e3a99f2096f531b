#pragma once
// Writes legacy Excel 97-2003 workbooks: BIFF8 records in a Compound File.
#include <cstdint>
#include <memory>

#include "formats/workbook_writer.h"

namespace formats {

inline constexpr std::uint32_t kXlsMaxRows = 65536;
inline constexpr std::uint32_t kXlsMaxCols = 256;
// FORMAT records a workbook may hold, ours for dates among them.
inline constexpr std::size_t kXlsMaxFormatRecords = 218;

// An empty workbook to write. Its sheets' writes throw std::runtime_error
// for row > 65535, col > 255 or text over 32767 UTF-16 units.
std::unique_ptr<WorkbookWriter> make_xls_workbook();

}  // namespace formats
