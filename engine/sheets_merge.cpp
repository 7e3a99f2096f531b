#include <string>

#include "engine/excel_merge.h"
#include "engine/file_names.h"
#include "engine/merge_report.h"
#include "engine/sheet_rows.h"
#include "formats/path.h"
#include "formats/workbook_reader.h"

void excel_merge::workbook_sheets_merge() {
    int copied = 0;
    run({".xls", ".xlsx"}, false, [&](engine_detail::Output& out, engine_detail::OutputSheet*, const std::string& path) {
        // The sheet comes first; if the file then fails, nothing is saved anyway.
        engine_detail::OutputSheet& sheet =
            options.sheet_names ? out.add_sheet_named_after(engine_detail::file_stem_of(path)) : out.add_sheet(std::to_string(copied));
        engine_detail::SheetPlacer placer(sheet, 0, 0, path, {options.keep_formats ? &out : nullptr, options.numbers});
        std::string kind;
        formats::read_first_sheet(path, placer, {engine_detail::rows_a_file_may_have(0, 0, out.limits().rows)},
                                  passwords_, report_ ? &kind : nullptr);
        if (report_) {
            engine_detail::ReportEntry& entry = report_->add(formats::file_name(path), kind);
            entry.read = entry.written = placer.rows_placed();
            // The name a file gives its sheet may have been changed to fit; the place tells it apart.
            entry.output_sheet = options.sheet_names ? "第 " + std::to_string(copied + 1) + " 页" : std::to_string(copied);
        }
        ++copied;
    });
}
