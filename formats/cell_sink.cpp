/*
 * Gathers cells that arrive one at a time into rows, and in the other direction hands finished
 * rows to a sink cell by cell. The collector's text() goes through its cell(), so both grow the
 * rows by the same path. deliver() checks the row bound before the first cell leaves, so a sheet
 * over the bound never reaches the sink in part.
 */
#include "formats/cell_sink.h"

#include <string>
#include <utility>

namespace formats {

void RowsCollector::cell(std::uint32_t row, std::uint32_t col, Cell&& value) {
    if (rows_.size() <= row) rows_.resize(std::size_t{row} + 1);
    Row& target = rows_[row];
    // Rows of one sheet tend to be alike: start each at the last width seen.
    if (target.capacity() == 0 && last_width_ > col) target.reserve(last_width_);
    // Cells mostly come in column order: append them without a blank first.
    if (target.size() == col) {
        target.emplace_back(std::move(value));
    } else {
        // Grows only, so a late cell in an earlier column keeps what lies to its right. Column 4
        // in a row of 2 makes the row 5 wide, with 2 and 3 blank.
        if (target.size() < std::size_t{col} + 1) target.resize(std::size_t{col} + 1);
        target[col] = std::move(value);
    }
    last_width_ = target.size();
}

void RowsCollector::text(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    cell(row, col, Cell(std::in_place_type<std::string>, utf8));
}

RowLimitReached::RowLimitReached(std::size_t max_rows)
    : std::runtime_error("行数超过 " + std::to_string(max_rows) + " 行的上限") {}

void deliver(Rows&& rows, CellSink& sink, const ReadLimits& limits, bool untyped) {
    if (rows.size() > limits.max_rows) throw RowLimitReached(limits.max_rows);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            Cell& value = rows[r][c];
            const auto row = static_cast<std::uint32_t>(r);
            const auto col = static_cast<std::uint32_t>(c);
            if (const auto* text = std::get_if<std::string>(&value); text && untyped)
                sink.field(row, col, *text);
            else if (!is_empty(value))
                sink.cell(row, col, std::move(value));
        }
}

}  // namespace formats
