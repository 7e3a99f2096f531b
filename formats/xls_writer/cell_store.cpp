/*
 * Turns each written value into a StoredCell and places it in its row's array, which is carved
 * from the arena shared by the workbook's sheets. Numbers, booleans and errors are final at once.
 * Text is first placed with its queue position as value; settle() swaps that for the string table
 * index, when a batch fills or when called. A last settle() must therefore come before the cells
 * are read back.
 */
#include "formats/xls_writer/cell_store.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "formats/biff/rk_number.h"
#include "formats/xls_writer.h"

namespace formats::xls_writer {

// A BIFF number cannot be NaN or infinite; such a value is kept as #NUM!.
void CellStore::set_number(StoredCell& c, CellKind kind, double v) {
    if (!std::isfinite(v)) {
        c.kind = CellKind::Error;
        c.code = static_cast<std::uint8_t>(ErrorCode::Num);
        return;
    }
    c.kind = kind;
    // With an exact RK form, value already holds the number. Otherwise, as for 1.0/3, the double
    // goes to numbers_, value is its index there and code stays 0, which tells the two apart.
    if (biff::to_rk(v, c.value)) {
        c.code = kHasRk;
        return;
    }
    if (numbers_.size() >= 0xFFFFFFFFu) throw std::runtime_error("数字单元格的数量超过本程序的上限");
    c.value = static_cast<std::uint32_t>(numbers_.size());
    numbers_.push_back(v);
}

StoredCell CellStore::stored_form(const Cell& value) {
    StoredCell c;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                c.kind = CellKind::Text;  // put() queues the text itself
            } else if constexpr (std::is_same_v<T, double>) {
                set_number(c, CellKind::Number, v);
            } else if constexpr (std::is_same_v<T, bool>) {
                c.kind = CellKind::Boolean;
                c.code = v ? 1 : 0;
            } else if constexpr (std::is_same_v<T, CellError>) {
                c.kind = CellKind::Error;
                c.code = static_cast<std::uint8_t>(v.code);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                set_number(c,
                           v.kind == DateKind::Date       ? CellKind::Date
                           : v.kind == DateKind::DateTime ? CellKind::DateTime
                                                          : CellKind::Time,
                           v.serial);
            }
        },
        value);
    return c;
}

StoredCell* CellArena::allocate(std::size_t n) {
    static_assert(kXlsMaxCols <= kBlock, "a row's cells fit in one block");
    // A run never spans two blocks: if n cells do not fit, the rest of the block is left unused.
    // Blocks are not zeroed, so the caller must set each cell before it is read.
    if (block_used_ + n > kBlock) {
        blocks_.push_back(make_big_buffer<StoredCell>(kBlock, false));
        block_used_ = 0;
    }
    StoredCell* p = blocks_.back().get() + block_used_;
    block_used_ += n;
    return p;
}

// Rows are written left to right, so a row that must grow gets the widest
// width seen so far; the old cells are left behind in their block.
void CellStore::widen(Row& r, std::size_t at_least) {
    // After a first row of 10 columns, the next row gets 10 cells on its first write instead of
    // growing through 1, 2, 4 and 8. The cap means col must be below kXlsMaxCols, which is not
    // checked here.
    const std::size_t capacity =
        std::min<std::size_t>(kXlsMaxCols, std::max({at_least, widest_, std::size_t{r.capacity} * 2}));
    StoredCell* cells = arena_.allocate(capacity);
    std::copy(r.cells, r.cells + r.size, cells);
    r.cells = cells;
    r.capacity = static_cast<std::uint16_t>(capacity);
}

void CellStore::put(std::uint32_t row, std::uint32_t col, const Cell& value, std::uint16_t xf) {
    if (const auto* text = std::get_if<std::string>(&value)) return queue_text(row, col, *text);
    StoredCell c = stored_form(value);
    // A value that became #NUM! has no number to format.
    if (is_numeric(c.kind)) c.xf = xf;
    place(row, col, c);
}

void CellStore::put_text(std::uint32_t row, std::uint32_t col, std::string_view utf8) { queue_text(row, col, utf8); }

// The cell holds its place in the queue until settle() gives it its index; a
// later write to the same cell replaces it, and settle() then leaves it alone.
void CellStore::queue_text(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    // Checked before anything is stored, so a throw leaves the cells and the queue as they were.
    if (text_too_long(utf8)) throw std::runtime_error(text_too_long_message(OutputKind::Xls));
    StoredCell c;
    c.kind = CellKind::Text;
    c.code = kTextPending;
    c.value = static_cast<std::uint32_t>(pending_.size());
    place(row, col, c);
    // The key is kept as an offset, not a pointer, because appending may move the bytes of
    // pending_keys_.
    pending_.push_back({row, col, static_cast<std::uint32_t>(pending_keys_.size()), static_cast<std::uint32_t>(utf8.size())});
    pending_keys_.append(utf8);
    // Settling at kBatch keeps the queue within the fixed arrays of settle().
    if (pending_.size() >= kBatch) settle();
}

void CellStore::settle() {
    if (pending_.empty()) return;
    std::string_view keys[kBatch];
    std::uint32_t indices[kBatch];
    for (std::size_t i = 0; i < pending_.size(); ++i)
        keys[i] = std::string_view(pending_keys_).substr(pending_[i].key_offset, pending_[i].key_size);
    strings_.intern_batch(keys, pending_.size(), indices);
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const Pending& p = pending_[i];
        StoredCell& c = rows_[p.row].cells[p.col];
        // If "a" and then "b" go to the same cell as entries 0 and 1, the cell holds value 1:
        // entry 0 fails this test and entry 1 sets the index. Clearing code keeps a settled index
        // from being taken for a queue position.
        if (c.kind == CellKind::Text && c.code == kTextPending && c.value == i) {
            c.value = indices[i];
            c.code = 0;
        }
    }
    pending_.clear();
    pending_keys_.clear();
}

void CellStore::place(std::uint32_t row, std::uint32_t col, const StoredCell& cell) {
    // An empty value only matters where it erases a stored cell; elsewhere it must not grow the
    // row or the table.
    if (cell.kind == CellKind::Empty && (row >= rows_.size() || col >= rows_[row].size)) return;
    if (row >= rows_.size()) rows_.resize(row + 1);
    Row& r = rows_[row];
    if (col >= r.size) {
        widest_ = std::max<std::size_t>(widest_, col + 1);
        if (col >= r.capacity) widen(r, col + 1);
        // Arena memory is uninitialised, so skipped columns must be made Empty: with size 2 and
        // col 5, cells 2 to 5 are filled, then 5 is overwritten.
        std::fill(r.cells + r.size, r.cells + col + 1, StoredCell{});
        r.size = static_cast<std::uint16_t>(col + 1);
    }
    r.cells[col] = cell;
}

// Only the outermost non-empty cells of each row can widen the range.
CellRange CellStore::used_range() const {
    CellRange range;
    const auto filled = [](const StoredCell& c) { return c.kind != CellKind::Empty; };
    for (std::uint32_t r = 0; r < rows_.size(); ++r) {
        const auto cells = row(r);
        const auto first = std::find_if(cells.begin(), cells.end(), filled);
        if (first == cells.end()) continue;
        const auto last = std::find_if(cells.rbegin(), cells.rend(), filled);
        const auto first_col = static_cast<std::uint32_t>(first - cells.begin());
        // Converts the reverse iterator to an index: with 5 cells and the last filled one at 3,
        // rend() - last is 4, less 1 gives 3.
        const auto last_col = static_cast<std::uint32_t>(cells.rend() - last - 1);
        if (range.empty) {
            range = {r, r, first_col, last_col, false};
            continue;
        }
        range.last_row = r;
        range.first_col = std::min(range.first_col, first_col);
        range.last_col = std::max(range.last_col, last_col);
    }
    return range;
}

// Counts cells, not distinct strings, so a repeated text counts each time; text still pending is
// included.
std::uint32_t CellStore::text_cells() const {
    std::uint32_t n = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        for (const auto& c : row(r)) n += c.kind == CellKind::Text;
    return n;
}

}  // namespace formats::xls_writer
