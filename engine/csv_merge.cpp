#include <optional>
#include <string>

#include "engine/excel_merge.h"
#include "engine/stacking.h"
#include "formats/csv_reader.h"
#include "formats/number_text.h"

namespace {

// The stacking rule applied to a CSV file's records. Every field is written as
// text, except that an empty field leaves its cell empty, as when a
// spreadsheet program opens the file, and that with `numbers` a field that
// reads as a plain number becomes one.
void stack_csv(engine_detail::Stack& stack, engine_detail::OutputSheet& sheet, const formats::CsvTable& table,
               int n, bool numbers, const std::string& path) {
    const std::size_t drop = engine_detail::header_rows_to_drop(table.row_count(), n, stack.running_rows());
    stack.place(
        path, table.row_count(), drop, [&](std::size_t r) { return table.row(r).size(); },
        [&](std::size_t r, std::size_t c) { return engine_detail::header_key(table.text(table.row(r)[c])); },
        [&](std::size_t r, std::size_t c, std::uint32_t row, std::uint32_t col) {
            const std::string_view text = table.text(table.row(r)[c]);
            if (text.empty()) return;
            if (numbers)
                if (const std::optional<double> v = formats::plain_number(text)) return sheet.write(row, col, *v);
            sheet.text(row, col, text);
        });
}

}  // namespace

void excel_merge::workbook_csv_merge(int n) {
    std::optional<engine_detail::Stack> stack;
    run({".csv"}, true, [&](engine_detail::Output& out, engine_detail::OutputSheet* sheet, const std::string& path) {
        if (!stack) {
            stack.emplace(*sheet, out.limits(), options, n);
            if (options.recursive) stack->shown_name = [this](const std::string& p) { return shown_name(p); };
        }
        const formats::ReadLimits limits{
            engine_detail::rows_a_file_may_have(n, stack->running_rows(), out.limits().rows)};
        stack_csv(*stack, *sheet, formats::read_csv_table(path, limits), n, options.numbers, path);
    });
}
