#include <string>

#include "engine/excel_merge.h"
#include "engine/sheet_rows.h"
#include "formats/workbook_reader.h"
#include "formats/xls_writer.h"

void excel_merge::workbook_sheets_merge() {
    int copied = 0;
    run({".xls", ".xlsx"}, false, [&](formats::XlsWorkbook& book, formats::XlsSheet*, const std::string& path) {
        // The sheet comes first; if the file then fails, nothing is saved anyway.
        formats::XlsSheet& sheet = book.add_sheet(std::to_string(copied));
        const formats::Rows rows = formats::read_first_sheet(path, passwords_);
        engine_detail::write_rows(sheet, rows, 0, 0, path);
        ++copied;
    });
}
