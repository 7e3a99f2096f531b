/*
 * Sorts incoming values by row. Header values go straight to the placement, values of the current
 * data row collect in rows_, and values for rows already behind pass or are dropped. The first
 * value of a higher data row makes flush() judge the collected one, so a row is judged whole only
 * if its values arrive together. finish() has to follow the last value, as no later row is left to
 * push the held one out.
 */
#include "engine/row_buffer.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/sheet_rows.h"
#include "engine/stacking.h"
#include "formats/number_text.h"

namespace engine_detail {

// Callers deal with the held row before coming here, so the row is a header row, a new data row,
// or one behind the current. `to` is set only for Pass.
template <class Next>
typename RowBuffer<Next>::Route RowBuffer<Next>::route(std::uint32_t row, std::uint32_t col, std::uint32_t& to) {
    rows_read_ = std::max<std::size_t>(rows_read_, std::size_t{row} + 1);
    if (row < rows_.data_start()) {
        to = row;
        return Route::Pass;
    }
    if (holding() && row > row_) {
        flush();
        return Route::Hold;
    }
    if (!holding() && row >= next_) return Route::Hold;
    // A value for a row judged already, which readers of odd files send: it
    // follows the row's verdict.
    const auto at = std::lower_bound(left_out_.begin(), left_out_.end(), row);
    if (at != left_out_.end() && *at == row) return Route::Drop;
    // The distance counts the rows left out before this one. With rows 3 and 7 left out, a late
    // value for row 5 goes to row 4, where flush() put the rest of that row.
    to = row - static_cast<std::uint32_t>(at - left_out_.begin());
    rows_.late_value(col);
    return Route::Pass;
}

template <class Next>
void RowBuffer<Next>::hold(std::uint32_t row, std::uint32_t col, const CellValue& value, Given given,
                           std::uint32_t at, std::uint32_t size, const char* code) {
    // The first value opens the row; setting held_ lets the values that follow skip route().
    if (!holding()) {
        row_ = row;
        held_ = row;
        rows_.row().clear();
    }
    rows_.add(col, value, given, at, size, code);
}

template <class Next>
void RowBuffer<Next>::hold_field(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    if (numbers_)
        if (const std::optional<double> x = formats::plain_number(utf8)) {
            // Judged as the number the placement makes of it, handed on as the text.
            hold(row, col, {CellValue::Kind::Number, *x, {}}, Given::Field, static_cast<std::uint32_t>(fields_.size()),
                 static_cast<std::uint32_t>(utf8.size()));
            // Appended after hold() has taken the old length as the offset: fields 12 and 3.5 get
            // offsets 0 and 2, sizes 2 and 3.
            fields_.append(utf8);
            return;
        }
    hold(row, col, {CellValue::Kind::Text, 0, utf8}, Given::Field);
}

template <class Next>
void RowBuffer<Next>::flush() {
    if (!holding()) return;
    // UINT64_MAX is beyond any 32-bit row, so held_row() stays false until the next hold().
    held_ = UINT64_MAX;
    next_ = row_ + 1;
    if (rows_.judge() == FileRows::Verdict::Keep) {
        // All rows in left_out_ lie before this one, so their count is the shift: after two left
        // out, source row 9 goes to row 7.
        const auto to = row_ - static_cast<std::uint32_t>(left_out_.size());
        if constexpr (std::is_same_v<Next, StackStreamer>) to_.place_row(to, rows_.row(), fields_);
        else rows_.row().hand_on(to_, to, fields_);
    } else {
        // Rows are held in rising order, so appending keeps the list sorted for the binary search
        // in route().
        left_out_.push_back(row_);
    }
    // Cleared only now because handing on reads these texts; the next row's offsets start at 0
    // again.
    fields_.clear();
}

// Each value of the held row is only added to it; the rest, kept out of
// the way of that, decides where a value of another row goes.
template <class Next>
void RowBuffer<Next>::cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) {
    if (held_row(row)) {
        const CellValue v = value_of(value);
        if (v.kind == CellValue::Kind::Text) return rows_.add_text(col, v.text, Given::Cell);
        return rows_.add_number(col, v.kind, v.number, Given::Cell);
    }
    cell_elsewhere(row, col, std::move(value));
}

template <class Next>
void RowBuffer<Next>::cell_elsewhere(std::uint32_t row, std::uint32_t col, formats::Cell&& value) {
    std::uint32_t to;
    switch (route(row, col, to)) {
        case Route::Hold: return hold(row, col, value_of(value), Given::Cell);
        case Route::Drop: return;
        case Route::Pass: break;
    }
    // The last header row names the columns. The key is taken before the value is moved away.
    if (row + 1 == rows_.data_start()) rows_.header(col, header_key(value));
    to_.cell(to, col, std::move(value));
}

template <class Next>
void RowBuffer<Next>::text(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    if (held_row(row)) return rows_.add_text(col, utf8, Given::Text);
    text_elsewhere(row, col, utf8);
}

template <class Next>
void RowBuffer<Next>::text_elsewhere(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    std::uint32_t to;
    switch (route(row, col, to)) {
        case Route::Hold: return hold(row, col, {CellValue::Kind::Text, 0, utf8}, Given::Text);
        case Route::Drop: return;
        case Route::Pass: break;
    }
    if (row + 1 == rows_.data_start()) rows_.header(col, header_key(utf8));
    to_.text(to, col, utf8);
}

template <class Next>
void RowBuffer<Next>::field(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    std::uint32_t to;
    if (held_row(row)) return hold_field(row, col, utf8);
    switch (route(row, col, to)) {
        case Route::Hold: return hold_field(row, col, utf8);
        case Route::Drop: return;
        case Route::Pass: break;
    }
    if (row + 1 == rows_.data_start()) rows_.header(col, header_key(utf8));
    to_.field(to, col, utf8);
}

template <class Next>
void RowBuffer<Next>::formatted(std::uint32_t row, std::uint32_t col, formats::Cell&& value, std::string_view code) {
    if (held_row(row) && !std::holds_alternative<std::string>(value)) {
        const CellValue v = value_of(value);
        // The row keeps only a pointer to the code, not its bytes, so they have to stay valid
        // until flush() has handed the row on.
        return rows_.add_number(col, v.kind, v.number, Given::Formatted, static_cast<std::uint32_t>(code.size()),
                                code.data());
    }
    formatted_elsewhere(row, col, std::move(value), code);
}

template <class Next>
void RowBuffer<Next>::formatted_elsewhere(std::uint32_t row, std::uint32_t col, formats::Cell&& value,
                                          std::string_view code) {
    std::uint32_t to;
    // Of the held row come only the values that formatted() does not add.
    switch (held_row(row) ? Route::Hold : route(row, col, to)) {
        case Route::Hold:
            return hold(row, col, value_of(value), Given::Formatted, 0, static_cast<std::uint32_t>(code.size()),
                        code.data());
        case Route::Drop: return;
        case Route::Pass: break;
    }
    if (row + 1 == rows_.data_start()) rows_.header(col, header_key(value));
    to_.formatted(to, col, std::move(value), code);
}

template <class Next>
void RowBuffer<Next>::finish() {
    // Judged first, because rows_.finish() copies the counts of left-out rows into the report
    // entry. rows_read_ is the highest row plus one, gaps included: values at rows 0 and 9 alone
    // give 10.
    flush();
    rows_.finish(rows_read_);
}

// The member templates are defined in this source file, so another placement class needs its own
// instantiation here to link.
template class RowBuffer<StackStreamer>;
template class RowBuffer<SheetPlacer>;

}  // namespace engine_detail
