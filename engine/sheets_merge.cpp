#include <string>

#include "engine/excel_merge.h"
#include "engine/file_names.h"
#include "engine/merge_report.h"
#include "engine/sheet_rows.h"

void excel_merge::workbook_sheets_merge() {
    // One count over every output sheet, so that the names stay 0, 1, 2...
    // when a workbook gives several sheets.
    int copied = 0;
    run({".xls", ".xlsx"}, false,
        [&](engine_detail::Output& out, engine_detail::OutputSheet*, const std::string& path) {
            each_sheet(path, [&](const engine_detail::TakenSheet& taken, const engine_detail::ReadSheet& read) {
                // If the file then fails, nothing is saved anyway.
                engine_detail::OutputSheet& sheet =
                    !options.sheet_names ? out.add_sheet(std::to_string(copied))
                    : options.all_sheets
                        ? out.add_sheet_named_after(engine_detail::file_stem_of(path) + "-" + taken.sheet)
                        : out.add_sheet_named_after(engine_detail::file_stem_of(path));
                engine_detail::SheetPlacer placer(sheet, 0, 0, path,
                                                  {options.keep_formats ? &out : nullptr, options.numbers});
                read(placer, {engine_detail::rows_a_file_may_have(0, 0, out.limits().rows)});
                if (report_) {
                    engine_detail::ReportEntry& entry = report_->add(taken.file, taken.kind, taken.sheet);
                    entry.read = entry.written = placer.rows_placed();
                    // The name a sheet is given may have been changed to fit; its place tells it apart.
                    entry.output_sheet =
                        options.sheet_names ? "第 " + std::to_string(copied + 1) + " 页" : std::to_string(copied);
                }
                ++copied;
            });
        });
}
