#pragma once
// Writes Office Open XML workbooks (.xlsx). Rows are turned into sheet XML and
// compressed as they come, into a temporary file beside the result (see
// xlsx_writer/spool.h), so that memory stays small whatever the sheet's size;
// the package is put together when saved.
#include <cstdint>
#include <memory>
#include <string>

#include "formats/workbook_writer.h"

namespace formats {

inline constexpr std::uint32_t kXlsxMaxRows = 1048576;
inline constexpr std::uint32_t kXlsxMaxCols = 16384;

// An empty workbook to write. `target`: the path save() will be given, whose
// folder holds the compressed rows until then; a failure to write them throws
// SaveError naming it. Without one they go to the system's temporary folder.
// Its sheets' writes throw std::runtime_error for row > 1048575, col > 16383
// or text over 32767 UTF-16 units.
std::unique_ptr<WorkbookWriter> make_xlsx_workbook(std::string target = {});

}  // namespace formats
