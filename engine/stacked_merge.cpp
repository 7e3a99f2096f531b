#include <optional>

#include "engine/excel_merge.h"
#include "engine/stacking.h"
#include "formats/workbook_reader.h"

void excel_merge::workbook_merge(int n) {
    std::optional<engine_detail::Stack> stack;
    run({".xls", ".xlsx"}, true, [&](engine_detail::Output& out, engine_detail::OutputSheet* sheet, const std::string& path) {
        if (!stack) stack.emplace(*sheet, out.limits(), options, n);
        const formats::Rows rows = formats::read_first_sheet(path);
        stack->place(path, rows, engine_detail::header_rows_to_drop(rows.size(), n, stack->running_rows()));
    });
}
