#include "formats/ssml/row_collector.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include "formats/file_io.h"
#include "formats/ssml/ssml_reader.h"
#include "formats/ssml/ssml_value.h"

namespace formats::ssml {

namespace {

// A value-less attribute reads as empty, an absent one as nullopt.
std::optional<std::string_view> attribute(std::span<const markup::Attribute> attributes, std::string_view name) {
    for (const markup::Attribute& a : attributes)
        if (a.name == name) return a.has_value ? a.value : std::string_view();
    return std::nullopt;
}

// A whole number of at least 1 (saturating far past any column), or nullopt
// for anything else, so that a malformed attribute is ignored.
std::optional<std::size_t> positive_number(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::string_view s = *text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    constexpr std::size_t kFarOut = std::size_t{1} << 40;
    std::size_t v = 0;
    const auto ec = std::from_chars(s.data(), s.data() + s.size(), v).ec;
    if (ec == std::errc::result_out_of_range || v > kFarOut) return kFarOut;
    if (v == 0) return std::nullopt;
    return v;
}

// Whether `name` is `word`, or "prefix:word" with no colon in the prefix.
template <std::size_t N>
bool local_name_is(std::string_view name, const char (&word)[N]) {
    constexpr std::size_t size = N - 1;
    if (name.size() < size || std::memcmp(name.data() + name.size() - size, word, size) != 0) return false;
    const std::size_t prefix = name.size() - size;
    if (prefix == 0) return true;
    if (prefix < 2 || name[prefix - 1] != ':') return false;
    return std::find(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(prefix) - 1, ':') ==
           name.begin() + static_cast<std::ptrdiff_t>(prefix) - 1;
}

}  // namespace

// Element names come folded to lower case with any prefix: <ss:Data> is
// "ss:data". Like libxml2's own tree, which keeps the part after the first
// colon as the name, we read it as "data". A table or row counts only in the
// spreadsheet namespace, which counted() tells once its declarations are in.
RowCollector::Kind RowCollector::kind_of(std::string_view name) {
    // This runs for every element: the last letter picks the one name to
    // look at, and comparisons of a known length need no call to memcmp.
    if (name.empty()) return Kind::Other;
    switch (name.back()) {
        case 'w': return local_name_is(name, "row") ? Kind::Row : Kind::Other;
        case 'l': return local_name_is(name, "cell") ? Kind::Cell : Kind::Other;
        case 'a': return local_name_is(name, "data") ? Kind::Data : Kind::Other;
        case 'e': return local_name_is(name, "table") ? Kind::Table : Kind::Other;
        default: return Kind::Other;
    }
}

bool RowCollector::counted(Kind kind, std::string_view name) const {
    // Once a table has been seen, a row outside every table is none.
    if (kind == Kind::Row && tables_.empty() && seen_table_) return false;
    return namespaces_.in_spreadsheet(name);
}

// Each event keeps its failure, whatever it is, so that neither source of
// events has to let an exception pass through it.
void RowCollector::start(std::string_view name, std::span<const markup::Attribute> attributes) {
    if (stopped()) return;
    try {
        open(name, attributes);
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void RowCollector::end(std::string_view) {
    if (stopped()) return;
    try {
        close();
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void RowCollector::text(std::string_view chars) {
    if (stopped() || data_.empty() || data_.back().hidden != 0) return;
    try {
        data_.back().text.append(chars);
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

Rows RowCollector::take_rows() {
    if (failure_) throw std::runtime_error(*failure_);
    if (seen_table_ && !outside_rows_.empty()) {
        std::size_t kept = 0, next_outside = 0;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            if (next_outside < outside_rows_.size() && outside_rows_[next_outside] == r) ++next_outside;
            else rows_[kept++] = std::move(rows_[r]);
        }
        rows_.resize(kept);
    }
    return std::move(rows_);
}

void RowCollector::open(std::string_view name, std::span<const markup::Attribute> attributes) {
    Frame frame{kind_of(name)};
    // Declarations on a cell or data element could reach only rows inside
    // it, which only broken markup has; passing over them (Excel declares
    // the HTML namespace on every data element of rich text) saves a look at
    // each attribute of nearly every element.
    if (frame.kind != Kind::Cell && frame.kind != Kind::Data && !attributes.empty())
        frame.declared = static_cast<std::uint32_t>(namespaces_.declare(attributes));
    if ((frame.kind == Kind::Row || frame.kind == Kind::Table) && !counted(frame.kind, name)) frame.kind = Kind::Other;
    // A cell or row inside a data element (broken markup) is read on its
    // own, so its text is no part of the enclosing value.
    if ((frame.kind == Kind::Row || frame.kind == Kind::Cell) && !data_.empty()) {
        ++data_.back().hidden;
        frame.hides = data_.size() - 1;
    }
    switch (frame.kind) {
        case Kind::Table:
            tables_.emplace_back();
            seen_table_ = true;
            break;
        case Kind::Row: open_row(attributes); break;
        case Kind::Cell: open_cell(attributes); break;
        case Kind::Data: frame.captured = open_data(attributes); break;
        case Kind::Other: break;
    }
    frames_.push_back(frame);
}

void RowCollector::close() {
    if (frames_.empty()) return;
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (frame.hides != kNone) --data_[frame.hides].hidden;
    namespaces_.forget(frame.declared);
    switch (frame.kind) {
        case Kind::Table: tables_.pop_back(); break;
        case Kind::Row: open_rows_.pop_back(); break;
        case Kind::Cell: cells_.pop_back(); break;
        case Kind::Data:
            if (frame.captured) close_data();
            break;
        case Kind::Other: break;
    }
}

inline bool RowCollector::count_cells(std::size_t count) {
    cell_count_ += count;
    if (cell_count_ <= kSsmlMaxCells) return true;
    too_many_cells();
    return false;
}

// A row takes the next row of its table, or a later one its ss:Index names;
// an index that would go back is ignored rather than mix two rows' cells.
// The rows it skips count as cells against the bound: each costs about as
// much, and one short tag can skip a million. A row past Excel's last holds
// nothing so long as no cell in it has a value, as with columns.
void RowCollector::open_row(std::span<const markup::Attribute> attributes) {
    const bool outside = tables_.empty();
    Table& table = outside ? outside_ : tables_.back();
    std::size_t at = table.next_row;
    if (const auto index = positive_number(attribute(attributes, "ss:index")); index && *index - 1 > at)
        at = *index - 1;
    const std::size_t count = at + 1 - table.next_row;
    table.next_row = at + 1;
    if (at >= kSsmlMaxRows) {
        open_rows_.push_back({kNone, 0, at + 1});
        return;
    }
    if (count > 1 && !count_cells(count - 1)) return;
    const std::size_t before = rows_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Rows outside every table go once one is seen (take_rows); till
        // then they may be all the document has.
        if (outside) outside_rows_.push_back(rows_.size());
        rows_.emplace_back();
    }
    // Rows of one table are mostly alike in width: this one is given the
    // room of the row element before it, the rows it skips aside.
    if (before > 0) rows_.back().reserve(rows_[before - 1].size());
    open_rows_.push_back({rows_.size() - 1, 0, at + 1});
}

// A cell takes the next column of its (innermost) row, or the one its
// ss:Index names, and a merged cell covers the columns it spans.
void RowCollector::open_cell(std::span<const markup::Attribute> attributes) {
    if (open_rows_.empty()) {
        cells_.push_back({kNone, 0, false});
        return;
    }
    OpenRow& row = open_rows_.back();
    if (row.row == kNone) {
        cells_.push_back({kNone, 0, false, row.number});
        return;
    }
    if (const auto index = positive_number(attribute(attributes, "ss:index"))) row.next_column = *index - 1;
    const std::size_t column = row.next_column;
    const std::size_t span =
        std::min(positive_number(attribute(attributes, "ss:mergeacross")).value_or(0), kSsmlMaxColumns);
    row.next_column = std::min(column + 1 + span, kSsmlMaxColumns + 1);
    cells_.push_back({row.row, column, false});
}

// Only the first data element directly inside a cell holds its value;
// others (a comment's, a second one) are no value of their own.
bool RowCollector::open_data(std::span<const markup::Attribute> attributes) {
    if (frames_.empty() || frames_.back().kind != Kind::Cell) return false;
    OpenCell& cell = cells_.back();
    if (cell.past_row != 0) {
        fail(quoted_name(source_) + "的第 " + std::to_string(cell.past_row) + " 行有单元格，超过了表格最多 " +
             std::to_string(kSsmlMaxRows) + " 行的上限");
        return false;
    }
    if (cell.row == kNone || cell.has_data) return false;
    cell.has_data = true;
    OpenData& data = data_.emplace_back();
    data.cell = cells_.size() - 1;
    data.type = attribute(attributes, "ss:type").value_or("");
    return true;
}

void RowCollector::close_data() {
    OpenData& data = data_.back();
    const OpenCell& cell = cells_[data.cell];
    if (cell.column >= kSsmlMaxColumns) {
        fail(quoted_name(source_) + "的第 " + std::to_string(cell.row + 1) + " 行有单元格位于第 " +
             std::to_string(cell.column + 1) + " 列，超过了表格最多 " + std::to_string(kSsmlMaxColumns) +
             " 列的上限");
        return;
    }
    Row& row = rows_[cell.row];
    if (row.size() <= cell.column && !count_cells(cell.column + 1 - row.size())) return;
    Cell value = ssml_cell_value(data.type, std::move(data.text));
    // Mostly the cell is the next one along.
    if (row.size() == cell.column) row.push_back(std::move(value));
    else {
        if (row.size() < cell.column + 1) row.resize(cell.column + 1);
        row[cell.column] = std::move(value);
    }
    data_.pop_back();
}

void RowCollector::too_many_cells() {
    fail(quoted_name(source_) + "的单元格超过 " + std::to_string(kSsmlMaxCells) + " 个，太大了，无法读取");
}

void RowCollector::fail(std::string message) {
    if (!failure_) failure_ = std::move(message);
}

}  // namespace formats::ssml
