/*
 * Keeps a sheet's cells as rows of small fixed-size records, each row reaching only as far as its
 * last stored column. put() converts a value and grows the row to fit, leaving the text itself in
 * the shared string table; the scans below skip the Empty cells that fill the gaps.
 */
#include "formats/writer/cell_store.h"

#include <algorithm>
#include <type_traits>

namespace formats::xls {

namespace {

// A value of no type listed here leaves the record as constructed, that is, Empty.
StoredCell stored_form(const Cell& value, SharedStrings& strings) {
    StoredCell c;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                c.kind = CellKind::Text;
                c.sst = strings.intern(v);
            } else if constexpr (std::is_same_v<T, double>) {
                c.kind = CellKind::Number;
                c.number = v;
            } else if constexpr (std::is_same_v<T, bool>) {
                c.kind = CellKind::Boolean;
                c.code = v ? 1 : 0;
            } else if constexpr (std::is_same_v<T, CellError>) {
                c.kind = CellKind::Error;
                c.code = static_cast<std::uint8_t>(v.code);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                c.kind = v.kind == DateKind::Date       ? CellKind::Date
                         : v.kind == DateKind::DateTime ? CellKind::DateTime
                                                        : CellKind::Time;
                c.number = v.serial;
            }
        },
        value);
    return c;
}

}  // namespace

void CellStore::put(std::uint32_t row, std::uint32_t col, const Cell& value, SharedStrings& strings) {
    const StoredCell cell = stored_form(value, strings);
    // An empty value past the stored cells changes nothing, so it must not grow the row; inside
    // them it goes on to erase the cell there.
    if (cell.kind == CellKind::Empty && (row >= rows_.size() || col >= rows_[row].size())) return;
    if (row >= rows_.size()) rows_.resize(row + 1);
    auto& cells = rows_[row];
    if (col >= cells.size()) {
        widest_ = std::max<std::size_t>(widest_, col + 1);
        // If the widest row so far has 12 cells, a new row reserves 12 at its first write and
        // fills up without moving.
        if (cells.capacity() < col + 1) cells.reserve(std::max<std::size_t>(widest_, cells.capacity() * 2));
        cells.resize(col + 1);
    }
    cells[col] = cell;
}

CellRange CellStore::used_range() const {
    CellRange r;
    for (std::uint32_t row = 0; row < rows_.size(); ++row) {
        const auto& cells = rows_[row];
        for (std::uint32_t col = 0; col < cells.size(); ++col) {
            if (cells[col].kind == CellKind::Empty) continue;
            if (r.empty) {
                // Rows are scanned upwards, so the first cell found fixes first_row. Cells at row
                // 2, column 5 and row 4, column 1 give rows 2 to 4, columns 1 to 5.
                r = {row, row, col, col, false};
                continue;
            }
            r.last_row = row;
            r.first_col = std::min(r.first_col, col);
            r.last_col = std::max(r.last_col, col);
        }
    }
    return r;
}

// Counts cells, not distinct strings: a text used in three cells counts three times.
std::uint32_t CellStore::text_cells() const {
    std::uint32_t n = 0;
    for (const auto& cells : rows_)
        for (const auto& c : cells) n += c.kind == CellKind::Text;
    return n;
}

}  // namespace formats::xls
