/*
 * Moves a file's cells to the output, either straight onto the sheet at shifted rows or into
 * memory as rows with a parallel grid of formats. The row arithmetic works from the sheet's
 * running row count and decides how many header rows a file loses and how many rows its reader may
 * deliver. SheetPlacer's handlers all go through place(), which shifts the row, checks the limits
 * and adds the source position to a writer's error.
 */
#include "engine/sheet_rows.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "formats/file_io.h"
#include "formats/number_text.h"

namespace engine_detail {

namespace {

// Only the .xls sheet is smaller than another format the merge could write.
std::string way_out(const formats::WriterLimits& limits) {
    return std::string_view(limits.kind) == ".xls" ? "；保存为 .xlsx（--xlsx）可以避开这个上限" : "";
}

}  // namespace

std::string too_many_rows(const std::string& path, const formats::WriterLimits& limits) {
    return formats::quoted_name(path) + " 合并后的行数超过 " + limits.kind + " 格式上限 " +
           std::to_string(limits.rows) + " 行" + way_out(limits);
}

std::string too_many_columns(const std::string& path, std::size_t r, const formats::WriterLimits& limits) {
    return formats::quoted_name(path) + " 第 " + std::to_string(r + 1) + " 行超过 " + limits.kind + " 格式上限 " +
           std::to_string(limits.cols) + " 列" + way_out(limits);
}

std::string cell_failure(const std::string& path, std::size_t r, std::size_t c, const char* why) {
    return formats::quoted_name(path) + " 第 " + std::to_string(r + 1) + " 行第 " + std::to_string(c + 1) + " 列：" + why;
}

std::size_t header_rows_to_drop(std::size_t count, int n, long long running_rows) {
    if (running_rows == 0) return 0;
    if (n >= 0) return std::min(count, static_cast<std::size_t>(n));
    // Widened before the negation, because the lowest int has no positive int counterpart. With n
    // = -3 a file of 10 rows drops 7, and one of 2 rows drops none.
    const auto keep = static_cast<std::size_t>(-static_cast<long long>(n));
    return count > keep ? count - keep : 0;
}

// running_rows must not pass max_rows, or the difference wraps to a huge size. With 100 rows left,
// n = 2 allows 102, since two are dropped; n = -3 allows the default of ReadLimits; n = -150
// allows 100, as a longer file would keep more than fit.
std::size_t rows_a_file_may_have(int n, long long running_rows, std::uint32_t max_rows) {
    const auto room = static_cast<std::size_t>(max_rows - running_rows);
    if (running_rows == 0) return room;
    if (n >= 0) return room + static_cast<std::size_t>(n);
    const auto keep = static_cast<std::size_t>(-static_cast<long long>(n));
    return keep <= room ? formats::ReadLimits{}.max_rows : room;
}

template <class Write>
void SheetPlacer::place(std::uint32_t row, std::uint32_t col, Write&& write) {
    if (row < first_) return;
    // Blank rows before this one count too: with first_ 2, a value in row 7 makes it 6.
    rows_placed_ = std::max<std::size_t>(rows_placed_, std::size_t{row} - first_ + 1);
    // Added in 64 bits so that a sum past the 32-bit range meets the row check instead of wrapping
    // to a low row.
    const std::uint64_t at = std::uint64_t{out_row_} + (row - first_);
    const formats::WriterLimits& limits = sheet_.limits();
    if (at >= limits.rows) throw SheetLimitExceeded(too_many_rows(path_, limits));
    if (col >= limits.cols) throw SheetLimitExceeded(too_many_columns(path_, row, limits));
    try {
        write(static_cast<std::uint32_t>(at));
    } catch (const std::runtime_error& e) {
        // The writer knows the cell, not the file it came from.
        throw std::runtime_error(cell_failure(path_, row, col, e.what()));
    }
}

void SheetPlacer::cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) {
    place(row, col, [&](std::uint32_t at) { sheet_.write(at, col, value); });
}

void SheetPlacer::text(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    place(row, col, [&](std::uint32_t at) { sheet_.text(at, col, utf8); });
}

void SheetPlacer::field(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    if (choices_.numbers)
        if (const std::optional<double> v = formats::plain_number(utf8))
            return place(row, col, [&](std::uint32_t at) { sheet_.write(at, col, *v); });
    text(row, col, utf8);
}

void SheetPlacer::formatted(std::uint32_t row, std::uint32_t col, formats::Cell&& value, std::string_view code) {
    // The format is looked up inside the write, so codes of cells in dropped rows never reach
    // file_formats_.
    place(row, col, [&](std::uint32_t at) { sheet_.write(at, col, value, file_formats_.of(code)); });
}

// Slots added by growing are null, which at() reports as no format; a null `format` clears a slot.
void CellFormats::set(std::uint32_t row, std::uint32_t col, const OutputFormat* format) {
    if (of_.size() <= row) of_.resize(std::size_t{row} + 1);
    std::vector<const OutputFormat*>& cells = of_[row];
    if (cells.size() <= col) cells.resize(std::size_t{col} + 1);
    cells[col] = format;
}

void SourceRows::field(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    if (choices_.numbers)
        if (const std::optional<double> v = formats::plain_number(utf8)) return rows_.cell(row, col, *v);
    rows_.text(row, col, utf8);
}

void SourceRows::formatted(std::uint32_t row, std::uint32_t col, formats::Cell&& value, std::string_view code) {
    rows_.cell(row, col, std::move(value));
    formats_.set(row, col, &file_formats_.of(code));
}

}  // namespace engine_detail
