#include "engine/excel_merge.h"
#include "engine/sheet_rows.h"
#include "formats/xls_writer.h"

void stack_rows(formats::XlsSheet& sheet, formats::Rows rows, int n, long long& running_rows, const std::string& path) {
    const std::size_t drop = engine_detail::header_rows_to_drop(rows.size(), n, running_rows);
    engine_detail::write_rows(sheet, rows, drop, static_cast<std::uint32_t>(running_rows), path);
    running_rows += static_cast<long long>(rows.size() - drop);
}
