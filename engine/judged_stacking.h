#pragma once
// The stacked merges' steps when rows are judged whole (left-out totals and
// repeats, the merge report): the same placements as without, fed only the
// rows kept. The merges take this way only with such an option on: without
// one a file is placed as it is read, with no row held back.
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>
#include <vector>

#include "engine/merge_options.h"
#include "engine/merge_report.h"
#include "engine/row_rules.h"
#include "engine/sheet_choice.h"
#include "engine/stacking.h"
#include "formats/cell.h"
#include "formats/password.h"

namespace engine_detail {

// Whether data row `r` is kept: judged by its values (`width` and `value` as
// for kept_rows()), only the first of them unless `every` one counts.
template <class Width, class Value>
bool keeps(FileRows& rows, std::size_t r, bool every, Width width, Value value) {
    rows.row().clear();
    for (std::size_t c = 0; c < width(r); ++c) {
        CellValue v;
        if (!value(r, c, v)) continue;
        rows.add(static_cast<std::uint32_t>(c), v);
        if (!every) break;
    }
    return rows.judge() == FileRows::Verdict::Keep;
}

// The rows kept out of `count`: every one before FileRows::data_start(), the
// last of which names the columns, then each data row `rows` keeps.
// `width(r)` is row r's cell count, `value(r, c, v)` sets `v` to cell c's
// value and says whether it holds one, `key(r, c)` its header text.
template <class Width, class Value, class Key>
std::vector<std::size_t> kept_rows(FileRows& rows, std::size_t count, Width width, Value value, Key key) {
    const std::size_t start = std::min(count, rows.data_start());
    if (start > 0 && start == rows.data_start())
        for (std::size_t c = 0; c < width(start - 1); ++c) rows.header(static_cast<std::uint32_t>(c), key(start - 1, c));
    // The rows are whole before judging: a row's texts stay where they are.
    rows.row().point_to_texts(true);
    std::vector<std::size_t> kept(start);
    std::iota(kept.begin(), kept.end(), std::size_t{0});
    const bool every = rows.needs_every_value();
    for (std::size_t r = start; r < count; ++r)
        if (keeps(rows, r, every, width, value)) kept.push_back(r);
    rows.finish(count);
    return kept;
}

// Places the rows `kept` of `rows` as Stack::place places a whole file.
void place_kept(Stack& stack, const std::string& path, const formats::Rows& rows, const std::vector<std::size_t>& kept,
                std::size_t first, const CellFormats* formats = nullptr);

// The kept rows of `rows`, judged by `file`: the rows the stacking rule drops
// (FileRows::data_start()) are kept, to be dropped when placed.
std::vector<std::size_t> judge_rows(FileRows& file, const formats::Rows& rows);

// One sheet taken from a workbook onto the stack, judged row by row; its
// entry goes to `report` when there is one.
void stack_judged_sheet(Stack& stack, Output& out, RowRules& rules, MergeReport* report, const std::string& path,
                        const TakenSheet& taken, const ReadSheet& read, int n, const MergeOptions& options);

// Counts what a file wrote on the stack once it is placed.
void count_written(ReportEntry* entry, const Stack& stack, long long running_rows_before, std::size_t first);

}  // namespace engine_detail
