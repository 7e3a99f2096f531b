#pragma once
// A sheet's cells kept compactly until the save: 16 bytes a cell, text held
// as an index into the shared string table.
#include <cstdint>
#include <vector>

#include "formats/cell.h"
#include "formats/writer/sst.h"

namespace formats::xls {

enum class CellKind : std::uint8_t { Empty, Text, Number, Boolean, Error, Date, DateTime, Time };

struct StoredCell {
    double number = 0;       // Number and the three date kinds
    std::uint32_t sst = 0;   // Text: a SharedStrings reference
    CellKind kind = CellKind::Empty;
    std::uint8_t code = 0;   // Boolean (0/1) or the error code
};
static_assert(sizeof(StoredCell) == 16);

struct CellRange {
    std::uint32_t first_row = 0, last_row = 0, first_col = 0, last_col = 0;  // inclusive
    bool empty = true;
};

class CellStore {
public:
    // Later writes to the same place replace earlier ones. Text is interned
    // into `strings`; throws std::runtime_error for text over the limit.
    void put(std::uint32_t row, std::uint32_t col, const Cell& value, SharedStrings& strings);

    const std::vector<std::vector<StoredCell>>& rows() const { return rows_; }
    CellRange used_range() const;
    std::uint32_t text_cells() const;

private:
    std::vector<std::vector<StoredCell>> rows_;
    std::size_t widest_ = 0;  // lets a new row reserve its width once
};

}  // namespace formats::xls
