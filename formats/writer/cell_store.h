#pragma once
// A sheet's cells kept compactly until the save: 16 bytes a cell, text held
// as a reference into the shared string table.
#include <cstdint>
#include <span>
#include <vector>

#include "formats/cell.h"
#include "formats/writer/big_buffer.h"
#include "formats/writer/sst.h"

namespace formats::xls_writer {

enum class CellKind : std::uint8_t { Empty, Text, Number, Boolean, Error, Date, DateTime, Time };

inline constexpr std::uint8_t kHasRk = 1;

struct StoredCell {
    double number = 0;       // Number and the three date kinds
    std::uint32_t sst = 0;   // Text: a SharedStrings reference; numbers: the RK form
    CellKind kind = CellKind::Empty;
    std::uint8_t code = 0;   // Boolean (0/1), the error code, or kHasRk for a number
};
static_assert(sizeof(StoredCell) == 16);

struct CellRange {
    std::uint32_t first_row = 0, last_row = 0, first_col = 0, last_col = 0;  // inclusive
    bool empty = true;
};

class CellStore {
public:
    CellStore() = default;
    CellStore(const CellStore&) = delete;
    CellStore& operator=(const CellStore&) = delete;

    // Later writes to the same place replace earlier ones. Text is interned
    // into `strings`; throws std::runtime_error for text over the limit.
    void put(std::uint32_t row, std::uint32_t col, const Cell& value, SharedStrings& strings);

    std::size_t row_count() const { return rows_.size(); }
    std::span<const StoredCell> row(std::size_t r) const { return {rows_[r].cells, rows_[r].size}; }
    CellRange used_range() const;
    std::uint32_t text_cells() const;

private:
    // Rows live in blocks that grow to huge-page size: one allocation per row
    // would cost a page fault every few rows of a large sheet.
    struct Row {
        StoredCell* cells = nullptr;
        std::uint16_t size = 0, capacity = 0;
    };
    StoredCell* allocate(std::size_t n);
    void widen(Row& r, std::size_t at_least);

    std::vector<Row> rows_;
    std::vector<BigBuffer<StoredCell>> blocks_;
    std::size_t block_used_ = 0, block_size_ = 0;
    std::size_t widest_ = 0;  // lets a new row take its width at once
};

}  // namespace formats::xls_writer
