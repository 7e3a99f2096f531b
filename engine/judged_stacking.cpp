/*
 * Puts one sheet's rows on the stack after judging which of them to keep. With rows already
 * stacked and a negative n, the sheet is read whole, since its row count is needed to find the
 * header rows to drop; otherwise its rows pass through a RowBuffer to a placer as they are read.
 * Both ways end in count_written(), which takes the growth of the stack's row count as the rows
 * written, so that count is noted before anything is placed.
 */
#include "engine/judged_stacking.h"

#include "engine/row_buffer.h"
#include "formats/cell_sink.h"

namespace engine_detail {

void place_kept(Stack& stack, const std::string& path, const formats::Rows& rows, const std::vector<std::size_t>& kept,
                std::size_t first, const CellFormats* formats) {
    OutputSheet& sheet = stack.sheet();
    stack.place(
        path, kept.size(), first, [&](std::size_t i) { return rows[kept[i]].size(); },
        [&](std::size_t i, std::size_t c) { return header_key(rows[kept[i]][c]); },
        [&](std::size_t i, std::size_t c, std::uint32_t row, std::uint32_t col) {
            // i counts kept rows, while kept[i] is the row in the source, by which its formats are
            // found too: with kept = {0, 2, 5}, i = 1 places source row 2.
            const formats::Cell& value = rows[kept[i]][c];
            if (const OutputFormat* format = formats ? formats->at(kept[i], c) : nullptr)
                sheet.write(row, col, value, *format);
            else
                sheet.write(row, col, value);
        });
}

std::vector<std::size_t> judge_rows(FileRows& file, const formats::Rows& rows) {
    return kept_rows(
        file, rows.size(), [&](std::size_t r) { return rows[r].size(); },
        [&](std::size_t r, std::size_t c, CellValue& v) {
            if (formats::is_empty(rows[r][c])) return false;
            v = value_of(rows[r][c]);
            return true;
        },
        [&](std::size_t r, std::size_t c) { return header_key(rows[r][c]); });
}

void count_written(ReportEntry* entry, const Stack& stack, long long running_rows_before, std::size_t first) {
    if (!entry) return;
    // A file may have fewer rows than the header rows to drop: first = 3 with 1 row read counts 1.
    entry->headers = std::min(first, entry->read);
    entry->first_row = static_cast<std::uint64_t>(running_rows_before);
    entry->written = static_cast<std::size_t>(stack.running_rows() - running_rows_before);
}

void stack_judged_sheet(Stack& stack, Output& out, RowRules& rules, MergeReport* report, const std::string& path,
                        const TakenSheet& taken, const ReadSheet& read, int n, const MergeOptions& options) {
    const long long running_rows = stack.running_rows();
    ReportEntry* entry = report ? &report->add(taken.file, taken.kind, taken.sheet) : nullptr;
    const CellChoices choices{options.keep_formats ? &out : nullptr, options.numbers};
    // Rows left out make room for more, so a file is read to its end unless
    // nothing it holds can be left out; the placement still stops at the
    // sheet's last row.
    const bool may_shrink = options.drop_totals || options.dedupe;
    formats::ReadLimits limits{rows_a_file_may_have(n, running_rows, out.limits().rows)};
    if (may_shrink && n >= 0) limits = {};

    if (running_rows > 0 && n < 0) {
        SourceRows source(choices);
        read(source, limits);
        const formats::Rows rows = source.take_rows();
        const std::size_t first = header_rows_to_drop(rows.size(), n, running_rows);
        FileRows file(rules, first, entry);
        place_kept(stack, path, rows, judge_rows(file, rows), first, &source.formats());
        return count_written(entry, stack, running_rows, first);
    }
    const std::size_t first = running_rows == 0 ? 0 : static_cast<std::size_t>(n);
    // On an empty stack nothing is dropped, yet the leading n rows are still headers and not
    // judged: n = 2 gives first = 0 but a data start of 2. A negative n gives 0 there, so every
    // row is data.
    FileRows file(rules, running_rows == 0 ? static_cast<std::size_t>(std::max(n, 0)) : first, entry);
    if (stack.moves_cells()) {
        StackStreamer streamer(stack, path, choices);
        RowBuffer<StackStreamer> buffer(streamer, file, options.numbers);
        read(buffer, limits);
        buffer.finish();
        streamer.finish();
    } else {
        SheetPlacer placer(stack.sheet(), first, static_cast<std::uint32_t>(running_rows), path, choices);
        RowBuffer<SheetPlacer> buffer(placer, file, options.numbers);
        read(buffer, limits);
        buffer.finish();
        // The placer was given the sheet but not the stack, so the stack is told here how many
        // rows went in; count_written() relies on it next.
        stack.placed(placer.rows_placed());
    }
    count_written(entry, stack, running_rows, first);
}

}  // namespace engine_detail
