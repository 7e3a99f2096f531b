#include <string>

#include "engine/excel_merge.h"
#include "engine/sheet_rows.h"
#include "formats/csv_reader.h"
#include "formats/xls_writer.h"

namespace {

// The stacking rule applied to a CSV file's records. Every field is written as
// text, except that an empty field leaves its cell empty, as when a
// spreadsheet program opens the file.
void stack_csv(formats::XlsSheet& sheet, const formats::CsvTable& table, int n, long long& running_rows,
               const std::string& path) {
    const std::size_t drop = engine_detail::header_rows_to_drop(table.row_count(), n, running_rows);
    engine_detail::place_rows(
        table.row_count(), drop, static_cast<std::uint32_t>(running_rows), path,
        [&](std::size_t r) { return table.row(r).size(); },
        [&](std::size_t r, std::size_t c, std::uint32_t at) {
            const std::string_view text = table.text(table.row(r)[c]);
            if (!text.empty()) sheet.write_text(at, static_cast<std::uint32_t>(c), text);
        });
    running_rows += static_cast<long long>(table.row_count() - drop);
}

}  // namespace

void excel_merge::workbook_csv_merge(int n) {
    long long running_rows = 0;
    run({".csv"}, true, [&](formats::XlsWorkbook&, formats::XlsSheet* sheet, const std::string& path) {
        const formats::ReadLimits limits{engine_detail::rows_a_file_may_have(n, running_rows)};
        stack_csv(*sheet, formats::read_csv_table(path, limits), n, running_rows, path);
    });
}
