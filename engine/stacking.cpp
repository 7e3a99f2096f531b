#include <algorithm>
#include <stdexcept>

#include "engine/excel_merge.h"
#include "engine/sheet_rows.h"
#include "formats/xls_writer.h"

namespace {

// Leading rows that a file after the first contributing one loses: the first
// `n` for n >= 0, all but the last |n| for n < 0.
std::size_t header_rows_to_drop(std::size_t count, int n) {
    if (n >= 0) return std::min(count, static_cast<std::size_t>(n));
    const auto keep = static_cast<std::size_t>(-static_cast<long long>(n));
    return count > keep ? count - keep : 0;
}

}  // namespace

void stack_rows(formats::XlsSheet& sheet, formats::Rows rows, int n, long long& running_rows, const std::string& path) {
    const std::size_t drop = running_rows > 0 ? header_rows_to_drop(rows.size(), n) : 0;
    const std::size_t kept = rows.size() - drop;
    // Checked before anything is written: the sheet is never cut short silently.
    if (static_cast<unsigned long long>(running_rows) + kept > formats::kXlsMaxRows)
        throw std::runtime_error(engine_detail::too_many_rows(path));
    engine_detail::write_rows(sheet, rows, drop, static_cast<std::uint32_t>(running_rows), path);
    running_rows += static_cast<long long>(kept);
}
