#include <algorithm>
#include <stdexcept>

#include "engine/excel_merge.h"
#include "engine/sheet_rows.h"
#include "formats/xls_writer.h"

void stack_rows(formats::XlsSheet& sheet, formats::Rows rows, int n, long long& running_rows, const std::string& path) {
    const std::size_t drop = engine_detail::header_rows_to_drop(rows.size(), n, running_rows);
    const std::size_t kept = rows.size() - drop;
    // Checked before anything is written: the sheet is never cut short silently.
    if (static_cast<unsigned long long>(running_rows) + kept > formats::kXlsMaxRows)
        throw std::runtime_error(engine_detail::too_many_rows(path));
    engine_detail::write_rows(sheet, rows, drop, static_cast<std::uint32_t>(running_rows), path);
    running_rows += static_cast<long long>(kept);
}
