#include "engine/stacking.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "engine/row_rules.h"
#include "formats/number_text.h"


namespace engine_detail {

namespace {

// The blank a byte sequence at `s` starts, by its length: white space, the
// ideographic space and the no-break space; 0 for none.
std::size_t blank_at(std::string_view s) {
    if (s.empty()) return 0;
    if (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n') return 1;
    if (s.starts_with("\u3000")) return 3;
    if (s.starts_with("\u00A0")) return 2;
    return 0;
}

std::size_t blank_before(std::string_view s) {
    if (s.empty()) return 0;
    const char last = s.back();
    if (last == ' ' || last == '\t' || last == '\r' || last == '\n') return 1;
    if (s.ends_with("\u3000")) return 3;
    if (s.ends_with("\u00A0")) return 2;
    return 0;
}

}  // namespace

std::string header_key(std::string_view text) {
    while (const std::size_t n = blank_at(text)) text.remove_prefix(n);
    while (const std::size_t n = blank_before(text)) text.remove_suffix(n);
    return std::string(text);
}

// A header that is a number or a date matches the same text typed as text.
std::string header_key(const formats::Cell& cell) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return header_key(std::string_view(v));
            } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, formats::DateTime>) {
                double x;
                if constexpr (std::is_same_v<T, double>) x = v;
                else x = v.serial;
                char buf[32];
                return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "TRUE" : "FALSE";
            } else if constexpr (std::is_same_v<T, formats::CellError>) {
                return std::string(formats::error_text(v.code));
            } else {
                return {};
            }
        },
        cell);
}

void Stack::place(const std::string& path, const formats::Rows& rows, std::size_t first, const CellFormats* formats) {
    place(
        path, rows.size(), first, [&](std::size_t r) { return rows[r].size(); },
        [&](std::size_t r, std::size_t c) { return header_key(rows[r][c]); },
        [&](std::size_t r, std::size_t c, std::uint32_t row, std::uint32_t col) {
            if (const OutputFormat* format = formats ? formats->at(r, c) : nullptr)
                sheet_.write(row, col, rows[r][c], *format);
            else
                sheet_.write(row, col, rows[r][c]);
        });
}

StackStreamer::StackStreamer(Stack& stack, const std::string& path, CellChoices choices)
    : stack_(stack),
      path_(path),
      choices_(choices),
      first_file_(stack.running_rows_ == 0),
      first_(first_file_ ? 0 : static_cast<std::size_t>(std::max(stack.n_, 0))),
      out_row_(static_cast<std::uint32_t>(stack.running_rows_)),
      name_(stack.source_column_ ? stack.source_name(path) : std::string()),
      mapped_(!stack.align_),
      file_formats_(choices.formats),
      waiting_(choices) {}

bool StackStreamer::waits_for_header(std::uint32_t row) {
    if (row < static_cast<std::size_t>(stack_.n_)) return true;
    header_rows_ = waiting_.take_rows();
    map_header(static_cast<std::size_t>(stack_.n_) - 1);
    return false;
}

void StackStreamer::map_header(std::size_t header) {
    mapped_ = true;
    const formats::Rows& rows = header_rows_;
    const auto width = [&](std::size_t r) { return r < rows.size() ? rows[r].size() : 0; };
    const auto key = [&](std::size_t r, std::size_t c) { return header_key(rows[r][c]); };
    const auto write = [&](std::size_t r, std::size_t c, std::uint32_t row, std::uint32_t col) {
        if (const OutputFormat* format = waiting_.formats().at(r, c)) stack_.sheet_.write(row, col, rows[r][c], *format);
        else stack_.sheet_.write(row, col, rows[r][c]);
    };
    columns_.first_file = first_file_;
    columns_.header = header;
    columns_.header_width = width(header);
    if (first_file_ && header >= first_) stack_.header_row_ = out_row_ + static_cast<std::uint32_t>(header - first_);
    while (columns_.of.size() < columns_.header_width) stack_.map_next(columns_, path_, key, write);
    for (std::size_t r = first_; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!formats::is_empty(rows[r][c])) place_waiting(r, c);
}

void StackStreamer::place_waiting(std::size_t r, std::size_t c) {
    const formats::Cell& value = header_rows_[r][c];
    const OutputFormat* format = waiting_.formats().at(r, c);
    place(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), [&](std::uint32_t at, std::uint32_t col) {
        if (format) stack_.sheet_.write(at, col, value, *format);
        else stack_.sheet_.write(at, col, value);
    });
}

template <class Write>
void StackStreamer::place(std::uint32_t row, std::uint32_t col, Write&& write) {
    // A row's cells nearly always come together: what holds for the row is
    // settled at its first cell.
    if (row != row_seen_) {
        if (row < first_) return;
        const std::size_t r = row - first_;
        const std::uint64_t at = std::uint64_t{out_row_} + r;
        if (at >= stack_.limits_.rows) throw too_many_rows(path_, stack_.limits_);
        rows_placed_ = std::max(rows_placed_, r + 1);
        // Every row up to the last with a value names its file, empty ones too,
        // as when the file is placed whole; the header rows the first file
        // keeps are labelled as a header.
        if (stack_.source_column_)
            for (; named_ <= r; ++named_) {
                const bool header = first_file_ && stack_.n_ > 0 && named_ < static_cast<std::size_t>(stack_.n_);
                const std::string_view label = header ? std::string_view(kSourceHeader) : std::string_view(name_);
                const auto at_row = out_row_ + static_cast<std::uint32_t>(named_);
                // The file's name is measured once; every row repeats it.
                if (header || !name_measured_) stack_.sheet_.text(at_row, 0, label);
                else stack_.sheet_.repeat_text(at_row, 0, label);
                name_measured_ = name_measured_ || !header;
            }
        row_seen_ = row;
        at_seen_ = static_cast<std::uint32_t>(at);
    }
    const std::uint32_t at = at_seen_;
    const std::uint32_t out_col = col < placed_.size() && placed_[col] != kNoColumn ? placed_[col] : place_column(row, col);
    try {
        write(at, out_col);
    } catch (const formats::SaveError&) {
        throw;  // the output's failure, not the file's
    } catch (const std::runtime_error& e) {
        // The writer knows the cell, not the file it came from.
        throw std::runtime_error(cell_failure(path_, row, col, e.what()));
    }
}

std::uint32_t StackStreamer::place_column(std::uint32_t row, std::uint32_t col) {
    std::uint32_t out_col = col;
    if (stack_.align_) {
        // Columns past the header's are mapped in order; none of them has header text to look up.
        const auto no_key = [](std::size_t, std::size_t) { return std::string(); };
        const auto no_write = [](std::size_t, std::size_t, std::uint32_t, std::uint32_t) {};
        while (columns_.of.size() <= col) stack_.map_next(columns_, path_, no_key, no_write);
        out_col = columns_.of[col];
    }
    if (out_col + stack_.shift_ >= stack_.limits_.cols) stack_.too_wide(path_, row);
    // Known from now on; columns before it that are not known yet stay so.
    if (placed_.size() <= col) placed_.resize(std::size_t{col} + 1, kNoColumn);
    placed_[col] = out_col + stack_.shift_;
    return placed_[col];
}

void StackStreamer::cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) {
    if (waits(row)) return waiting_.cell(row, col, std::move(value));
    place(row, col, [&](std::uint32_t at, std::uint32_t c) { stack_.sheet_.write(at, c, value); });
}

void StackStreamer::text(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    if (waits(row)) return waiting_.text(row, col, utf8);
    place(row, col, [&](std::uint32_t at, std::uint32_t c) { stack_.sheet_.text(at, c, utf8); });
}

void StackStreamer::field(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    if (waits(row)) return waiting_.field(row, col, utf8);
    if (choices_.numbers)
        if (const std::optional<double> v = formats::plain_number(utf8))
            return place(row, col, [&](std::uint32_t at, std::uint32_t c) { stack_.sheet_.write(at, c, *v); });
    text(row, col, utf8);
}

void StackStreamer::formatted(std::uint32_t row, std::uint32_t col, formats::Cell&& value, std::string_view code) {
    if (waits(row)) return waiting_.formatted(row, col, std::move(value), code);
    const OutputFormat& format = file_formats_.of(code);
    place(row, col, [&](std::uint32_t at, std::uint32_t c) { stack_.sheet_.write(at, c, value, format); });
}

void StackStreamer::place_row(std::uint32_t row, const JudgedRow& values, std::string_view fields) {
    // Held rows lie below the header rows; the first one maps the header.
    if (waits(row)) return values.hand_on(*this, row, fields);
    for (const JudgedRow::Value& v : values.values()) {
        if (v.given == Given::Text) {
            const std::string_view text = values.text(v);
            place(row, v.col, [&](std::uint32_t at, std::uint32_t c) { stack_.sheet_.text(at, c, text); });
        } else if (v.given == Given::Formatted && v.kind == CellValue::Kind::Number) {
            const OutputFormat& format = file_formats_.of(values.code(v));
            const formats::Cell value = v.number;
            place(row, v.col, [&](std::uint32_t at, std::uint32_t c) { stack_.sheet_.write(at, c, value, format); });
        } else {
            values.hand_on(*this, row, v, fields);
        }
    }
}

void StackStreamer::finish() {
    // A file no longer than its header rows: its last row is the header.
    // As when placed whole, a file with no row left to place maps nothing.
    if (!mapped_) {
        header_rows_ = waiting_.take_rows();
        const std::size_t count = header_rows_.size();
        if (count > first_) map_header(header_row(count, stack_.n_));
    }
    stack_.running_rows_ += static_cast<long long>(rows_placed_);
}

}  // namespace engine_detail
