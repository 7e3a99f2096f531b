#pragma once
// Writing a file's rows onto an output sheet, within what the output's sheet holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/excel_merge.h"
#include "engine/output.h"
#include "formats/cell.h"
#include "formats/cell_sink.h"
#include "formats/workbook_writer.h"

namespace engine_detail {

// A merge that passes the rows or columns of the output's sheet, with the
// limit it met; the merge turns it into a SheetLimitError. The message names
// no way out: that depends on who reads it.
class SheetLimitExceeded : public std::runtime_error {
public:
    SheetLimitExceeded(const std::string& reason, SheetDimension dimension, std::string path = {}, std::size_t row = 0)
        : std::runtime_error(reason), dimension(dimension), path(std::move(path)), row(row) {}
    SheetDimension dimension;
    std::string path;     // the file that passed it; empty for the merge report's sheet
    std::size_t row = 0;  // with Columns: the file's row, from 1
};

// The failure for a sheet that would pass the format's row limit because of `path`.
SheetLimitExceeded too_many_rows(const std::string& path, const formats::WriterLimits& limits);
// The failure for row `r` (0-based) of `path` being wider than a sheet.
SheetLimitExceeded too_many_columns(const std::string& path, std::size_t r, const formats::WriterLimits& limits);
// The writer's refusal of one cell, with the file and place it came from.
std::string cell_failure(const std::string& path, std::size_t r, std::size_t c, const char* why);

// Leading rows that a file loses under the stacking rule: none while nothing
// has been written (`running_rows` 0), else the first `n` for n >= 0 and all
// but the last |n| for n < 0.
std::size_t header_rows_to_drop(std::size_t count, int n, long long running_rows);
// The row of a file of `count` rows whose texts head its columns: the last
// of its `n` header rows (the first row when n < 1). Wraps to SIZE_MAX for an
// empty file.
inline std::size_t header_row(std::size_t count, int n) {
    return std::min(count, static_cast<std::size_t>(std::max(n, 1))) - 1;
}

// The rows a file may have, counting those the stacking rule drops, when
// `running_rows` of the sheet are taken: a reader stops at the first row
// past it instead of reading on through a file that cannot fit. No bound
// when the rule keeps only the last |n| rows and those always fit.
std::size_t rows_a_file_may_have(int n, long long running_rows, std::uint32_t max_rows);

// What the options make of the cells a reader hands over.
struct CellChoices {
    // Non-null: number and date cells keep their source format, shared
    // through this output.
    Output* formats = nullptr;
    // Fields of a source without cell types (HTML tables, delimited text)
    // that are plain numbers become numbers.
    bool numbers = false;
};

// The output formats of the codes that one file's reader hands over, each
// known again by its address (the reader keeps a code in one place for the
// whole read), without hashing or comparing it for every cell.
class FileFormats {
public:
    explicit FileFormats(Output* out) : out_(out) {}
    const OutputFormat& of(std::string_view code) {
        for (const Seen& s : seen_)
            if (s.data == code.data() && s.size == code.size()) return *s.format;
        const OutputFormat& format = out_->format(code);
        if (seen_.size() < 32) seen_.push_back({code.data(), code.size(), &format});
        return format;
    }

private:
    struct Seen {
        const char* data;
        std::size_t size;
        const OutputFormat* format;
    };
    Output* out_;
    std::vector<Seen> seen_;
};

// The number format of each cell that keeps one, by row and column; null
// for the rest.
class CellFormats {
public:
    void set(std::uint32_t row, std::uint32_t col, const OutputFormat* format);
    const OutputFormat* at(std::size_t row, std::size_t col) const {
        return row < of_.size() && col < of_[row].size() ? of_[row][col] : nullptr;
    }

private:
    std::vector<std::vector<const OutputFormat*>> of_;  // a row's vector only once one of its cells has a format
};

// Gathers a file's cells as rows, with what `choices` make of them, for the
// placements that need the whole file first.
class SourceRows final : public formats::CellSink {
public:
    explicit SourceRows(CellChoices choices) : choices_(choices), file_formats_(choices.formats) {}
    void cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) override {
        // A later cell at the same place replaces the earlier one, format and all.
        if (choices_.formats && formats_.at(row, col)) formats_.set(row, col, nullptr);
        rows_.cell(row, col, std::move(value));
    }
    void text(std::uint32_t row, std::uint32_t col, std::string_view utf8) override { rows_.text(row, col, utf8); }
    void field(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    bool wants_formats() const override { return choices_.formats != nullptr; }
    void formatted(std::uint32_t row, std::uint32_t col, formats::Cell&& value, std::string_view code) override;

    formats::Rows take_rows() { return rows_.take(); }
    const CellFormats& formats() const { return formats_; }

private:
    CellChoices choices_;
    formats::RowsCollector rows_;
    CellFormats formats_;
    FileFormats file_formats_;
};

// Writes cells onto a sheet as a reader hands them over: rows before `first`
// (header rows the stacking rule drops) are passed over, row `first` goes to
// output row `out_row`, and so on. A row wider than a sheet, or one the sheet
// cannot hold, fails with `path` named, as does a cell the writer refuses.
class SheetPlacer final : public formats::CellSink {
public:
    SheetPlacer(OutputSheet& sheet, std::size_t first, std::uint32_t out_row, const std::string& path,
                CellChoices choices = {})
        : sheet_(sheet), first_(first), out_row_(out_row), path_(path), choices_(choices), file_formats_(choices.formats) {}
    void cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) override;
    void text(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    void field(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    bool wants_formats() const override { return choices_.formats != nullptr; }
    void formatted(std::uint32_t row, std::uint32_t col, formats::Cell&& value, std::string_view code) override;
    // The rows placed on the sheet, up to the last that held a value.
    std::size_t rows_placed() const { return rows_placed_; }

private:
    template <class Write>
    void place(std::uint32_t row, std::uint32_t col, Write&& write);

    OutputSheet& sheet_;
    std::size_t first_;
    std::uint32_t out_row_;
    const std::string& path_;
    CellChoices choices_;
    FileFormats file_formats_;
    std::size_t rows_placed_ = 0;
};

}  // namespace engine_detail
