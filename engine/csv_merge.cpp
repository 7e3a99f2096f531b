#include "engine/excel_merge.h"
#include "formats/csv_reader.h"

void excel_merge::workbook_csv_merge(int n) {
    long long running_rows = 0;
    run({".csv"}, true, [&](formats::XlsWorkbook&, formats::XlsSheet* sheet, const std::string& path) {
        stack_rows(*sheet, formats::read_csv(path), n, running_rows, path);
    });
}
