#include "engine/excel_merge.h"
#include "formats/workbook_reader.h"

void excel_merge::workbook_merge(int n) {
    long long running_rows = 0;
    run({".xls", ".xlsx"}, true, [&](formats::XlsWorkbook&, formats::XlsSheet* sheet, const std::string& path) {
        stack_rows(*sheet, formats::read_first_sheet(path, passwords_), n, running_rows, path);
    });
}
