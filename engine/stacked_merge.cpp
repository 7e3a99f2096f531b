/*
 * Stacks the chosen sheets of the input workbooks one below another on the output sheet. A sheet
 * goes one of four ways: judged by row rules, gathered whole first, streamed through a column
 * mapping, or streamed straight to its rows. The stack's running row count ties them together, as
 * it decides where a sheet starts, how many header rows it loses and how far its reader may go.
 */
#include <optional>

#include "engine/excel_merge.h"
#include "engine/judged_stacking.h"
#include "engine/stacking.h"
#include "formats/cell_sink.h"

void excel_merge::workbook_merge(int n) {
    // Kept outside the callback so that the row count and rules carry over from one workbook to
    // the next; built at the first one, when the sheet and its limits are at hand.
    std::optional<engine_detail::Stack> stack;
    std::optional<engine_detail::RowRules> rules;
    run({".xls", ".xlsx"}, true,
        [&](engine_detail::Output& out, engine_detail::OutputSheet* sheet, const std::string& path) {
            if (!stack) {
                stack.emplace(*sheet, out.limits(), options, n);
                if (options.recursive) stack->shown_name = [this](const std::string& p) { return shown_name(p); };
            }
            if (!rules) rules.emplace(options, n, report_);
            // Each sheet taken is stacked as a file of its own would be.
            each_sheet(path, [&](const engine_detail::TakenSheet& taken, const engine_detail::ReadSheet& read) {
                if (rules->active())
                    return engine_detail::stack_judged_sheet(*stack, out, *rules, report_, path, taken, read, n,
                                                             options);
                // Asked again for each sheet, because an earlier sheet of the same workbook may
                // have added rows.
                const long long running_rows = stack->running_rows();
                const formats::ReadLimits limits{
                    engine_detail::rows_a_file_may_have(n, running_rows, out.limits().rows)};
                const engine_detail::CellChoices choices{options.keep_formats ? &out : nullptr, options.numbers};
                // Which rows survive under a negative count shows only once the whole
                // file is known.
                if (running_rows > 0 && n < 0) {
                    engine_detail::SourceRows source(choices);
                    read(source, limits);
                    const formats::Rows rows = source.take_rows();
                    stack->place(path, rows, engine_detail::header_rows_to_drop(rows.size(), n, running_rows),
                                 &source.formats());
                    return;
                }
                // Placed as they are read: holding a large sheet whole would take
                // several times the room of the output.
                if (stack->moves_cells()) {
                    engine_detail::StackStreamer streamer(*stack, path, choices);
                    read(streamer, limits);
                    streamer.finish();
                    return;
                }
                // A negative n gets here only with running_rows 0, so the cast never sees one.
                // With n = 1 and 100 rows stacked, source row 1 lands on output row 100, both
                // counted from 0.
                const std::size_t drop = running_rows == 0 ? 0 : static_cast<std::size_t>(n);
                engine_detail::SheetPlacer placer(*sheet, drop, static_cast<std::uint32_t>(running_rows), path,
                                                  choices);
                read(placer, limits);
                stack->placed(placer.rows_placed());
            });
        });
}
