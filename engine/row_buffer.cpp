#include "engine/row_buffer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/stacking.h"
#include "formats/number_text.h"

namespace engine_detail {

bool RowBuffer::passes(std::uint32_t row, std::uint32_t col, std::uint32_t& to) {
    rows_read_ = std::max<std::size_t>(rows_read_, std::size_t{row} + 1);
    if (row < rows_.data_start()) {
        to = row;
        return true;
    }
    if (holding_ && row == row_) return false;
    if (holding_ && row > row_) {
        flush();
        return false;
    }
    if (!holding_ && row >= next_) return false;
    // A value for a row judged already, which readers of odd files send: it
    // follows the row's verdict.
    const auto at = std::lower_bound(left_out_.begin(), left_out_.end(), row);
    if (at != left_out_.end() && *at == row) {
        to = UINT32_MAX;
        return true;
    }
    to = row - static_cast<std::uint32_t>(at - left_out_.begin());
    rows_.late_value(col);
    return true;
}

void RowBuffer::hold(std::uint32_t row, const Held& held) {
    if (!holding_) {
        holding_ = true;
        row_ = row;
    }
    held_.push_back(held);
}

void RowBuffer::hold_cell(std::uint32_t row, std::uint32_t col, Call call, formats::Cell&& value,
                          std::string_view code) {
    hold(row, {col, call, static_cast<std::uint32_t>(cells_.size()), 0, code});
    cells_.push_back(std::move(value));
}

void RowBuffer::hold_text(std::uint32_t row, std::uint32_t col, Call call, std::string_view utf8) {
    hold(row, {col, call, static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(utf8.size()), {}});
    texts_.append(utf8);
}

void RowBuffer::flush() {
    if (!holding_) return;
    holding_ = false;
    next_ = row_ + 1;
    // A later value at the same place replaces the earlier one. Readers
    // nearly always hand a row over left to right, once each.
    const auto by_column = [](const Held& a, const Held& b) { return a.col < b.col; };
    const auto same_or_before = [](const Held& a, const Held& b) { return a.col >= b.col; };
    if (std::adjacent_find(held_.begin(), held_.end(), same_or_before) != held_.end()) {
        std::stable_sort(held_.begin(), held_.end(), by_column);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < held_.size(); ++i) {
            if (i + 1 < held_.size() && held_[i + 1].col == held_[i].col) continue;
            if (kept != i) held_[kept] = held_[i];
            ++kept;
        }
        held_.resize(kept);
    }
    judged_.clear();
    for (const Held& h : held_) {
        CellValue v;
        if (h.call == Call::Text || h.call == Call::Field) {
            v.text = text_of(h);
            if (h.call == Call::Field && numbers_)
                if (const std::optional<double> x = formats::plain_number(v.text)) v = {CellValue::Kind::Number, *x, {}};
        } else {
            v = value_of(cells_[h.at]);
        }
        judged_.push_back({h.col, v});
    }
    if (rows_.judge(judged_) == FileRows::Verdict::Keep) {
        const auto to = row_ - static_cast<std::uint32_t>(left_out_.size());
        for (Held& h : held_) hand_on(to, h);
    } else {
        left_out_.push_back(row_);
    }
    held_.clear();
    texts_.clear();
    cells_.clear();
}

void RowBuffer::hand_on(std::uint32_t row, Held& h) {
    switch (h.call) {
        case Call::Cell: return to_.cell(row, h.col, std::move(cells_[h.at]));
        case Call::Text: return to_.text(row, h.col, text_of(h));
        case Call::Field: return to_.field(row, h.col, text_of(h));
        case Call::Formatted: return to_.formatted(row, h.col, std::move(cells_[h.at]), h.code);
    }
}

void RowBuffer::cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) {
    std::uint32_t to;
    if (!passes(row, col, to)) return hold_cell(row, col, Call::Cell, std::move(value), {});
    if (row + 1 == rows_.data_start()) rows_.header(col, header_key(value));
    if (to != UINT32_MAX) to_.cell(to, col, std::move(value));
}

void RowBuffer::text(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    std::uint32_t to;
    if (!passes(row, col, to)) return hold_text(row, col, Call::Text, utf8);
    if (row + 1 == rows_.data_start()) rows_.header(col, header_key(utf8));
    if (to != UINT32_MAX) to_.text(to, col, utf8);
}

void RowBuffer::field(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    std::uint32_t to;
    if (!passes(row, col, to)) return hold_text(row, col, Call::Field, utf8);
    if (row + 1 == rows_.data_start()) rows_.header(col, header_key(utf8));
    if (to != UINT32_MAX) to_.field(to, col, utf8);
}

void RowBuffer::formatted(std::uint32_t row, std::uint32_t col, formats::Cell&& value, std::string_view code) {
    std::uint32_t to;
    if (!passes(row, col, to)) return hold_cell(row, col, Call::Formatted, std::move(value), code);
    if (row + 1 == rows_.data_start()) rows_.header(col, header_key(value));
    if (to != UINT32_MAX) to_.formatted(to, col, std::move(value), code);
}

void RowBuffer::finish() {
    flush();
    rows_.finish(rows_read_);
}

}  // namespace engine_detail
