#pragma once
// A sheet's cells kept compactly until the save: 8 bytes a cell. Text is held
// as its index in the shared string table, a number as its 4-byte RK form
// where that is exact, else as an index into a side list of doubles.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cell.h"
#include "formats/xls_writer/big_buffer.h"
#include "formats/xls_writer/sst.h"

namespace formats::xls_writer {

enum class CellKind : std::uint8_t { Empty, Text, Number, Boolean, Error, Date, DateTime, Time };

// Kinds written as a number, shown through a number format.
inline bool is_numeric(CellKind k) {
    return k == CellKind::Number || k == CellKind::Date || k == CellKind::DateTime || k == CellKind::Time;
}

inline constexpr std::uint8_t kHasRk = 1;
inline constexpr std::uint8_t kTextPending = 2;  // a Text cell whose SST index is not yet known

struct StoredCell {
    std::uint32_t value = 0;  // Text: SST index; numbers: RK form, or (without kHasRk) an index into numbers
    CellKind kind = CellKind::Empty;
    std::uint8_t code = 0;    // Boolean (0/1), the error code, or kHasRk for a number
    std::uint16_t xf = 0;     // a number or date shown with a kept format; 0 for its kind's own XF
};
static_assert(sizeof(StoredCell) == 8);

struct CellRange {
    std::uint32_t first_row = 0, last_row = 0, first_col = 0, last_col = 0;  // inclusive
    bool empty = true;
};

// Memory for the cells of all sheets of a workbook, handed out in runs (at
// most a row's worth) from blocks of one huge page: one allocation per row
// would cost a page fault every few rows, and blocks of each sheet's own would
// leave a partly used block behind for every sheet of a many-sheet workbook.
class CellArena {
public:
    StoredCell* allocate(std::size_t n);

private:
    static constexpr std::size_t kBlock = (std::size_t{2} << 20) / sizeof(StoredCell);
    std::vector<BigBuffer<StoredCell>> blocks_;
    std::size_t block_used_ = kBlock;  // full, so that the first run takes a block
};

class CellStore {
public:
    CellStore(SharedStrings& strings, CellArena& arena) : strings_(strings), arena_(arena) {}
    CellStore(const CellStore&) = delete;
    CellStore& operator=(const CellStore&) = delete;

    // Later writes to the same place replace earlier ones. Text goes into the
    // shared string table; throws std::runtime_error for text over the limit.
    void put(std::uint32_t row, std::uint32_t col, const Cell& value, std::uint16_t xf = 0);
    void put_text(std::uint32_t row, std::uint32_t col, std::string_view utf8);

    // Text is looked up in the string table a batch at a time, so that the
    // lookups wait on memory together rather than one after another. Call
    // before reading the cells back.
    void settle();

    std::size_t row_count() const { return rows_.size(); }
    double number(const StoredCell& c) const { return numbers_[c.value]; }
    std::span<const StoredCell> row(std::size_t r) const { return {rows_[r].cells, rows_[r].size}; }
    CellRange used_range() const;
    std::uint32_t text_cells() const;

private:
    struct Row {
        StoredCell* cells = nullptr;
        std::uint16_t size = 0, capacity = 0;
    };
    void widen(Row& r, std::size_t at_least);
    StoredCell stored_form(const Cell& value);
    void place(std::uint32_t row, std::uint32_t col, const StoredCell& cell);
    void queue_text(std::uint32_t row, std::uint32_t col, std::string_view utf8);
    void set_number(StoredCell& c, CellKind kind, double v);

    struct Pending {
        std::uint32_t row, col, key_offset, key_size;  // the key's bytes live in pending_keys_
    };
    static constexpr std::size_t kBatch = 64;

    SharedStrings& strings_;
    CellArena& arena_;
    std::vector<Pending> pending_;
    std::string pending_keys_;
    std::vector<Row, BigAllocator<Row>> rows_;
    std::vector<double, BigAllocator<double>> numbers_;  // those without an exact RK form
    std::size_t widest_ = 0;  // lets a new row take its width at once
};

}  // namespace formats::xls_writer
