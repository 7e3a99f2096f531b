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
        engine_detail::SheetPlacer placer(sheet, 0, 0, path);
        formats::read_first_sheet(path, placer, {engine_detail::rows_a_file_may_have(0, 0)});
        ++copied;
    });
}
