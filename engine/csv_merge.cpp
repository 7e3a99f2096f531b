#include <stdexcept>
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
    const std::size_t kept = table.row_count() - drop;
    // Checked before anything is written: the sheet is never cut short silently.
    if (static_cast<unsigned long long>(running_rows) + kept > formats::kXlsMaxRows)
        throw std::runtime_error(engine_detail::too_many_rows(path));
    for (std::size_t r = drop; r < table.row_count(); ++r)
        if (table.row(r).size() > formats::kXlsMaxCols) throw std::runtime_error(engine_detail::too_many_columns(path, r));
    auto out_row = static_cast<std::uint32_t>(running_rows);
    for (std::size_t r = drop; r < table.row_count(); ++r, ++out_row) {
        const auto fields = table.row(r);
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const std::string_view text = table.text(fields[c]);
            if (text.empty()) continue;
            try {
                sheet.write_text(out_row, static_cast<std::uint32_t>(c), text);
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(engine_detail::cell_failure(path, r, c, e.what()));
            }
        }
    }
    running_rows += static_cast<long long>(kept);
}

}  // namespace

void excel_merge::workbook_csv_merge(int n) {
    long long running_rows = 0;
    run({".csv"}, true, [&](formats::XlsWorkbook&, formats::XlsSheet* sheet, const std::string& path) {
        stack_csv(*sheet, formats::read_csv_table(path), n, running_rows, path);
    });
}
