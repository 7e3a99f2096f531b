#pragma once
// The options that judge a stacked merge's data rows whole: total rows left
// out, repeated rows left out, and the counts and column sums the merge
// report shows. A data row is one below a file's header rows; header rows
// are never judged. Rows without any value are never judged either: they
// are no records, and a file keeps its blank lines where they were.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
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
inline CellValue value_of(const formats::Cell& cell) {
    using K = CellValue::Kind;
    if (const double* x = std::get_if<double>(&cell)) return {K::Number, *x, {}};
    if (const std::string* t = std::get_if<std::string>(&cell)) return {K::Text, 0, *t};
    if (const formats::DateTime* d = std::get_if<formats::DateTime>(&cell))
        return {d->kind == formats::DateKind::Date       ? K::Date
                : d->kind == formats::DateKind::DateTime ? K::DateTime
                                                         : K::Time,
                d->serial, {}};
    if (const bool* b = std::get_if<bool>(&cell)) return {K::Bool, *b ? 1.0 : 0.0, {}};
    if (const formats::CellError* e = std::get_if<formats::CellError>(&cell))
        return {K::Error, static_cast<double>(e->code), {}};
    return {};
}

// The cell a value stands for; the inverse of value_of().
formats::Cell cell_of_other(const CellValue& value);
inline formats::Cell cell_of(const CellValue& value) {
    if (value.kind == CellValue::Kind::Number) return value.number;
    return cell_of_other(value);
}

// How a reader handed a value over (formats::CellSink), so that it is
// handed on alike.
enum class Given : std::uint8_t { Cell, Text, Field, Formatted };

// One data row's values as they come, each with the output column it goes
// to and how it was given. With lay_out(), laid out at once as the bytes
// the row's hash is taken of: for each value its output column, its kind,
// then its number or its text with the text's length. Reused row after
// row, so that a row costs no allocation.
class JudgedRow {
public:
    struct Value {
        std::uint32_t col;  // in the source
        std::uint32_t id;   // the output column, as RowRules::column_id
        CellValue::Kind kind;
        Given given;
        std::uint32_t size;
        union {
            // A text's bytes in this row's buffer; a field read as a
            // number: its text in the holder's field texts. `size` long.
            std::uint32_t at;
            // Given::Formatted: its code; a text the caller keeps (see
            // point_to_texts()): its bytes. `size` long.
            const char* data;
        };
        double number;
    };
    // Whether rows are laid out for hashing; whether texts stay where the
    // caller has them for as long as the row is judged and handed on, so
    // that a row not laid out points to them.
    void lay_out(bool on) { lay_out_ = on; }
    void point_to_texts(bool on) { point_ = on; }

    void clear() {
        count_ = 0;
        used_ = 0;
        in_order_ = true;
        next_col_ = next_id_ = 0;
    }
    [[gnu::always_inline]] void add(std::uint32_t col, std::uint32_t id, const CellValue& value, Given given, std::uint32_t at,
             std::uint32_t size, const char* code) {
        if (value.kind == CellValue::Kind::Text) return add_text(col, id, value.text, given);
        add_number(col, id, value.kind, value.number, given, at, size, code);
    }
    [[gnu::always_inline]] void add_text(std::uint32_t col, std::uint32_t id, std::string_view text, Given given) {
        const auto n = static_cast<std::uint32_t>(text.size());
        if (lay_out_) {
            Value& v = next_value(col, id, 9 + n);
            char* const p = bytes_.data() + used_;
            std::memcpy(p, &id, 4);
            p[4] = static_cast<char>(CellValue::Kind::Text);
            std::memcpy(p + 5, &n, 4);
            std::memcpy(p + 9, text.data(), n);
            v = {col, id, CellValue::Kind::Text, given, n, {static_cast<std::uint32_t>(used_ + 9)}, 0};
            used_ += 9 + n;
        } else if (point_) {
            Value& v = next_value(col, id, 0);
            v.col = col;
            v.id = id;
            v.kind = CellValue::Kind::Text;
            v.given = given;
            v.size = n;
            v.data = text.data();
        } else {
            Value& v = next_value(col, id, n);
            std::memcpy(bytes_.data() + used_, text.data(), n);
            v = {col, id, CellValue::Kind::Text, given, n, {static_cast<std::uint32_t>(used_)}, 0};
            used_ += n;
        }
    }
    // How a number lies in the bytes a row is hashed by: its output column,
    // its kind, and the value, -0 folded into 0.
    static constexpr std::size_t kNumberBytes = 13;
    static void put_number(char* p, std::uint32_t id, CellValue::Kind kind, double number) {
        std::memcpy(p, &id, 4);
        p[4] = static_cast<char>(kind);
        // -0 shows and sums as 0, and -0 + 0 is 0.
        const double x = number + 0.0;
        std::memcpy(p + 5, &x, 8);
    }
    // `at`, `size` and `code` as Value holds them.
    [[gnu::always_inline]] void add_number(std::uint32_t col, std::uint32_t id, CellValue::Kind kind, double number, Given given,
                    std::uint32_t at, std::uint32_t size, const char* code) {
        Value& v = next_value(col, id, lay_out_ ? kNumberBytes : 0);
        if (lay_out_) {
            put_number(bytes_.data() + used_, id, kind, number);
            used_ += kNumberBytes;
        }
        v = {col, id, kind, given, size, {at}, number};
        if (given == Given::Formatted) v.data = code;
    }
    std::span<const Value> values() const { return {values_.data(), count_}; }
    bool empty() const { return count_ == 0; }
    std::string_view text(const Value& v) const {
        return point_ && !lay_out_ ? std::string_view(v.data, v.size) : std::string_view(bytes_.data() + v.at, v.size);
    }
    CellValue value(const Value& v) const {
        return {v.kind, v.number, v.kind == CellValue::Kind::Text ? text(v) : std::string_view()};
    }
    // Hands the values on to `sink` as they were given, at `row`; `fields`
    // holds the texts of fields read as numbers.
    template <class Sink>
    void hand_on(Sink& sink, std::uint32_t row, std::string_view fields) const {
        for (const Value& v : values()) hand_on(sink, row, v, fields);
    }
    template <class Sink>
    void hand_on(Sink& sink, std::uint32_t row, const Value& v, std::string_view fields) const {
        switch (v.given) {
            case Given::Cell: return sink.cell(row, v.col, cell_of(value(v)));
            case Given::Text: return sink.text(row, v.col, text(v));
            case Given::Field:
                return sink.field(row, v.col, v.kind == CellValue::Kind::Text ? text(v) : fields.substr(v.at, v.size));
            case Given::Formatted: return sink.formatted(row, v.col, cell_of(value(v)), code(v));
        }
    }
    std::string_view code(const Value& v) const { return {v.data, v.size}; }

private:
    friend class FileRows;
    [[gnu::always_inline]] Value& next_value(std::uint32_t col, std::uint32_t id, std::size_t bytes) {
        if (count_ == capacity_) grow_values();
        if (col < next_col_ || id < next_id_) in_order_ = false;
        next_col_ = std::uint64_t{col} + 1;
        next_id_ = std::max(next_id_, std::uint64_t{id} + 1);
        if (used_ + bytes > bytes_.size()) grow_bytes(bytes);
        return values_[count_++];
    }
    void grow_values();
    void grow_bytes(std::size_t more);
    // Values at the same column: the last one counts, as when written.
    void keep_last_of_each_column();
    // The row's 128-bit hash, of its layout in the order of the output columns.
    std::pair<std::uint64_t, std::uint64_t> hash();

    // Grown, never shrunk, so that adding a value is a store.
    std::vector<Value> values_;
    std::size_t count_ = 0, capacity_ = 0;
    std::vector<char> bytes_;
    std::size_t used_ = 0;
    bool lay_out_ = false, point_ = false;
    bool in_order_ = true;  // columns and output columns both rising: the layout is in order
    // One past the last column, and past the largest output column.
    std::uint64_t next_col_ = 0, next_id_ = 0;
    std::vector<char> sorted_;
    std::vector<const Value*> order_;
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
    // Whether judging a row takes more than its first value (which tells a
    // total row).
    bool needs_every_value() const { return rules_.dedupe_ || (rules_.sums_ && entry_); }
    // The data row being judged: cleared, filled through add(), then judged.
    JudgedRow& row() { return row_; }
    [[gnu::always_inline]] void add(std::uint32_t col, const CellValue& value, Given given = Given::Cell, std::uint32_t at = 0,
             std::uint32_t size = 0, const char* code = nullptr) {
        row_.add(col, id_of(col), value, given, at, size, code);
    }
    [[gnu::always_inline]] void add_text(std::uint32_t col, std::string_view text, Given given) { row_.add_text(col, id_of(col), text, given); }
    [[gnu::always_inline]] void add_number(std::uint32_t col, CellValue::Kind kind, double number, Given given, std::uint32_t size = 0,
                    const char* code = nullptr) {
        row_.add_number(col, id_of(col), kind, number, given, 0, size, code);
    }
    // Judges row(); adds a kept row's numbers to the column sums. Of values
    // at one column only the last is kept in row().
    Verdict judge();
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
    JudgedRow row_;
};

}  // namespace engine_detail
