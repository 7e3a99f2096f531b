#include <string>
#include <variant>

#include "engine/excel_merge.h"
#include "formats/csv_reader.h"

namespace {

// An empty field becomes an empty cell, as when a spreadsheet program opens
// the file, rather than a cell holding zero characters of text.
formats::Rows with_empty_cells(formats::Rows rows) {
    for (auto& row : rows)
        for (auto& cell : row)
            if (const auto* text = std::get_if<std::string>(&cell); text && text->empty()) cell = formats::Cell{};
    return rows;
}

}  // namespace

void excel_merge::workbook_csv_merge(int n) {
    long long running_rows = 0;
    run({".csv"}, true, [&](formats::XlsWorkbook&, formats::XlsSheet* sheet, const std::string& path) {
        stack_rows(*sheet, with_empty_cells(formats::read_csv(path)), n, running_rows, path);
    });
}
