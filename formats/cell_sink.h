#pragma once
// How a reader hands over the cells of a sheet as it meets them, so that a
// caller can place them at once (a merge writes them straight onto its
// output sheet) instead of holding the whole sheet first: rows of cells take
// some five times the room the written workbook does. Also the bound on the
// rows a reader may give, which the caller sets from what its output can
// still take.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "formats/cell.h"

namespace formats {

class CellSink {
public:
    // A cell that holds a value (never an empty one), by row and column from
    // 0. Cells come in the file's order, nearly always row by row and left to
    // right; a later cell at the same place replaces an earlier one.
    virtual void cell(std::uint32_t row, std::uint32_t col, Cell&& value) = 0;
    // The same for a text cell whose text the reader does not own.
    virtual void text(std::uint32_t row, std::uint32_t col, std::string_view utf8) = 0;

    // A text field of a source that has no cell types (an HTML table,
    // delimited text): the file cannot say whether "1,234.50" is meant as a
    // number or as text. Text unless the sink decides otherwise.
    virtual void field(std::uint32_t row, std::uint32_t col, std::string_view utf8) { text(row, col, utf8); }

    // Whether the sink takes number formats through formatted(). Asked once
    // per sheet, so that a reader looks a cell's format up only for a sink
    // that uses it.
    virtual bool wants_formats() const { return false; }
    // A number or date cell with the number format its file shows it in:
    // never General, nor a date pattern that changes with the language of
    // Excel (those cells come through cell()). Each code the reader hands
    // over stays where it is until the read ends, so that a sink may know a
    // code again by its address.
    virtual void formatted(std::uint32_t row, std::uint32_t col, Cell&& value, std::string_view code) {
        (void)code;
        cell(row, col, std::move(value));
    }

protected:
    ~CellSink() = default;
};

// Gathers the cells as rows, from row 0 to the last row that holds a value,
// each from column 0 to its last value, places between values left empty.
class RowsCollector final : public CellSink {
public:
    void cell(std::uint32_t row, std::uint32_t col, Cell&& value) override;
    void text(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    Rows take() { return std::move(rows_); }

private:
    Rows rows_;
    std::size_t last_width_ = 0;
};

struct ReadLimits {
    // Rows a sheet may have. A reader that meets a value in a row at or past
    // this (in a CSV file, any record) stops there with RowLimitReached
    // rather than read the rest of a file that cannot be placed anyway.
    std::size_t max_rows = std::numeric_limits<std::size_t>::max();
};

// The caller knows the file and what its output holds, and says so.
struct RowLimitReached : std::runtime_error {
    explicit RowLimitReached(std::size_t max_rows);
};

// For readers that build whole rows: checks them against `limits`, then
// hands over every cell that holds a value; with `untyped`, text cells as
// fields of a source without cell types.
void deliver(Rows&& rows, CellSink& sink, const ReadLimits& limits, bool untyped = false);

}  // namespace formats
