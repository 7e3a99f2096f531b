#include "engine/excel_merge.h"
#include "engine/sheet_rows.h"
#include "formats/workbook_reader.h"

void excel_merge::workbook_merge(int n) {
    long long running_rows = 0;
    run({".xls", ".xlsx"}, true, [&](formats::XlsWorkbook&, formats::XlsSheet* sheet, const std::string& path) {
        const formats::ReadLimits limits{engine_detail::rows_a_file_may_have(n, running_rows)};
        if (running_rows > 0 && n < 0) {
            // Which rows survive shows only once the whole file is known.
            stack_rows(*sheet, formats::read_first_sheet(path, limits), n, running_rows, path);
            return;
        }
        // Placed as they are read: holding a large sheet whole would take
        // several times the room of the output.
        const std::size_t drop = running_rows == 0 ? 0 : static_cast<std::size_t>(n);
        engine_detail::SheetPlacer placer(*sheet, drop, static_cast<std::uint32_t>(running_rows), path);
        formats::read_first_sheet(path, placer, limits);
        running_rows += static_cast<long long>(placer.rows_placed());
    });
}
