#pragma once
// Writing a file's rows onto an output sheet, within what the output's sheet holds.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/output.h"
#include "formats/cell.h"
#include "formats/cell_sink.h"
#include "formats/workbook_writer.h"

namespace engine_detail {

// A merge that passes the rows or columns of the output's sheet: one that
// another output format (.xlsx beside .xls) may hold.
class SheetLimitExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message for a sheet that would pass the format's row limit because of `path`.
std::string too_many_rows(const std::string& path, const formats::WriterLimits& limits);
// The message for row `r` (0-based) of `path` being wider than a sheet.
std::string too_many_columns(const std::string& path, std::size_t r, const formats::WriterLimits& limits);
// The writer's refusal of one cell, with the file and place it came from.
std::string cell_failure(const std::string& path, std::size_t r, std::size_t c, const char* why);

// Leading rows that a file loses under the stacking rule: none while nothing
// has been written (`running_rows` 0), else the first `n` for n >= 0 and all
// but the last |n| for n < 0.
std::size_t header_rows_to_drop(std::size_t count, int n, long long running_rows);

// The rows a file may have, counting those the stacking rule drops, when
// `running_rows` of the sheet are taken: a reader stops at the first row
// past it instead of reading on through a file that cannot fit. No bound
// when the rule keeps only the last |n| rows and those always fit.
std::size_t rows_a_file_may_have(int n, long long running_rows, std::uint32_t max_rows);

// Writes cells onto a sheet as a reader hands them over: rows before `first`
// (header rows the stacking rule drops) are passed over, row `first` goes to
// output row `out_row`, and so on. A row wider than a sheet, or one the sheet
// cannot hold, fails with `path` named, as does a cell the writer refuses.
class SheetPlacer final : public formats::CellSink {
public:
    SheetPlacer(OutputSheet& sheet, std::size_t first, std::uint32_t out_row, const std::string& path)
        : sheet_(sheet), first_(first), out_row_(out_row), path_(path) {}
    void cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) override;
    void text(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    // The rows placed on the sheet, up to the last that held a value.
    std::size_t rows_placed() const { return rows_placed_; }

private:
    template <class Write>
    void place(std::uint32_t row, std::uint32_t col, Write&& write);

    OutputSheet& sheet_;
    std::size_t first_;
    std::uint32_t out_row_;
    const std::string& path_;
    std::size_t rows_placed_ = 0;
};

}  // namespace engine_detail
