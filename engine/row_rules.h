#pragma once
// The options that judge a stacked merge's data rows whole: total rows left
// out, repeated rows left out, and the counts and column sums the merge
// report shows. A data row is one below a file's header rows; header rows
// are never judged. Rows without any value are never judged either: they
// are no records, and a file keeps its blank lines where they were.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/merge_options.h"
#include "engine/merge_report.h"
#include "formats/cell.h"

namespace engine_detail {

// Whether a cell's text marks a total row: 合计, 总计, 小计, 本页合计, 累计,
// 总合计, Total, Subtotal, Grand Total (letter case and blanks aside), or a
// text opening with 合计： or 总计： (either colon).
bool is_total_label(std::string_view text);

// A cell's value as the output holds it, for comparing and summing; `text`
// points into the cell or the source's buffer and lives no longer.
struct CellValue {
    enum class Kind : std::uint8_t { Text, Number, Bool, Error, Date, DateTime, Time };
    Kind kind = Kind::Text;
    double number = 0;  // numbers, dates and times; 1/0 for booleans; the code of an error
    std::string_view text;
};
// Precondition: `cell` holds a value.
CellValue value_of(const formats::Cell& cell);

struct RowCell {
    std::uint32_t col;
    CellValue value;
};

// The 128-bit hashes of the rows seen, in an open-addressed table: 16 bytes
// a row at most half full, whatever the rows hold.
class RowHashes {
public:
    // False when `low`/`high` was there already.
    bool insert(std::uint64_t low, std::uint64_t high);

private:
    struct Slot {
        std::uint64_t low = 0, high = 0;
    };
    void grow();
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

// What the options decide across all files of one stacked merge. Lives as
// long as the merge; `report` (may be null) must outlive it.
class RowRules {
public:
    RowRules(const MergeOptions& options, int n, MergeReport* report);
    // Whether any row must be seen whole before it is written.
    bool active() const { return drop_totals_ || dedupe_ || report_ != nullptr; }

private:
    friend class FileRows;
    // A column as placed in the output: by its position, or with aligned
    // headers by its header text and which repeat of that text it is.
    std::uint32_t column_id(const std::string& header, std::uint32_t occurrence);

    bool drop_totals_;
    bool dedupe_;
    bool align_;
    bool sums_;  // column sums need a header row to name the column by
    MergeReport* report_;
    RowHashes hashes_;
    std::string scratch_;
    std::vector<std::pair<std::uint32_t, const CellValue*>> placed_;
    std::unordered_map<std::string, std::vector<std::uint32_t>> ids_;
    std::uint32_t next_id_ = 0;
};

// One file's (or sheet's) rows under the rules. Rows before `data_start`
// are header rows: the last of them names the columns. `entry` (may be
// null) is where the counts go; it must outlive this.
class FileRows {
public:
    enum class Verdict { Keep, Total, Duplicate };

    FileRows(RowRules& rules, std::size_t data_start, ReportEntry* entry);
    std::size_t data_start() const { return data_start_; }
    // The header text of column `col` of the last header row.
    void header(std::uint32_t col, std::string key);
    // Judges data row `cells`, which lie in increasing columns with values
    // only; adds a kept row's numbers to the column sums.
    Verdict judge(std::span<const RowCell> cells);
    // A value that reached a row after it was judged: its column's sum can
    // no longer be trusted to match the sheet's.
    void late_value(std::uint32_t col);
    // Called once the file is read.
    void finish(std::size_t rows_read);

private:
    std::uint32_t id_of(std::uint32_t col) { return !aligned_ ? col : col < ids_.size() ? ids_[col] : map_id(col); }
    std::uint32_t map_id(std::uint32_t col);
    ColumnSum& sum_of(std::uint32_t id);

    RowRules& rules_;
    const bool aligned_;
    const std::size_t data_start_;
    ReportEntry* entry_;
    std::vector<std::string> header_;
    std::vector<std::uint32_t> ids_;  // by source column
    std::unordered_map<std::string, std::uint32_t> occurrences_;
    std::size_t totals_ = 0, duplicates_ = 0;
};

}  // namespace engine_detail
