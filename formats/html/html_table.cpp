#include "formats/html/html_table.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "formats/file_io.h"
#include "formats/markup/html_feed.h"
#include "formats/text_decode.h"
#include "formats/utf16.h"

namespace formats {

namespace {

// The bounds browsers put on spans; anything larger is taken as these.
constexpr std::size_t kMaxColspan = 1000;
constexpr std::size_t kMaxRowspan = 65534;

// A span attribute: leading digits after optional white space, as browsers
// read it ("2px" is 2); missing, malformed or 0 is 1.
std::size_t span(std::span<const markup::Attribute> attributes, std::string_view name, std::size_t most) {
    for (const markup::Attribute& a : attributes) {
        if (a.name != name) continue;
        std::string_view v = a.value;
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
            v.remove_prefix(1);
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec == std::errc::result_out_of_range || (ec == std::errc() && n > most)) return most;
        return ec == std::errc() && n > 0 ? n : 1;
    }
    return 1;
}

// What an element means inside the table being read.
enum class Tag : std::uint8_t { Other, Table, Row, Cell, Break, Block, Hidden };

Tag tag_of(std::string_view name) {
    if (name == "table") return Tag::Table;
    if (name == "tr") return Tag::Row;
    if (name == "td" || name == "th") return Tag::Cell;
    if (name == "br") return Tag::Break;
    // Their content is no text anyone sees.
    if (name == "script" || name == "style" || name == "template") return Tag::Hidden;
    static constexpr std::string_view kBlocks[] = {"p",  "div", "li", "ul", "ol", "dl", "dt", "dd", "hr",
                                                   "h1", "h2",  "h3", "h4", "h5", "h6", "pre", "caption"};
    return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks) ? Tag::Block : Tag::Other;
}

bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The text of one cell as a browser shows it.
class CellText {
public:
    enum class Gap : std::uint8_t { None, Space, Line };

    // Whether the text, blanks at either end aside, passes `units` UTF-16
    // units. Blanks only ever drop off the ends, so text past it now stays
    // past it however the cell goes on.
    bool passes(std::size_t units) const {
        // No text takes more UTF-16 units than UTF-8 bytes: most cells are
        // told without a look at their text.
        if (text_.size() <= units) return false;
        std::string_view t = text_;
        trim(t);
        return utf16_length(t) > units;
    }
    std::size_t size() const { return text_.size(); }

    void add(std::string_view chars) {
        for (char c : chars) {
            if (is_html_space(c)) {
                gap(Gap::Space);
                continue;
            }
            if (gap_ != Gap::None && !text_.empty() && text_.back() != '\n') text_ += gap_ == Gap::Line ? '\n' : ' ';
            gap_ = Gap::None;
            text_ += c;
        }
    }
    void line_break() {
        text_ += '\n';
        gap_ = Gap::None;
    }
    void gap(Gap g) { gap_ = std::max(gap_, g); }

    // The finished text, white space and no-break spaces trimmed at both ends.
    std::string take() {
        std::string_view t = text_;
        trim(t);
        std::string out(t);
        text_.clear();
        gap_ = Gap::None;
        return out;
    }

private:
    static void trim(std::string_view& t) {
        const auto blank_front = [&] { return t.starts_with('\n') || t.starts_with(' ') || t.starts_with("\xC2\xA0"); };
        const auto blank_back = [&] { return t.ends_with('\n') || t.ends_with(' ') || t.ends_with("\xC2\xA0"); };
        while (blank_front()) t.remove_prefix(t.front() == '\xC2' ? 2 : 1);
        while (blank_back()) t.remove_suffix(t.back() == '\xA0' ? 2 : 1);
    }

    std::string text_;
    Gap gap_ = Gap::None;
};

// Builds the grid of the first table from the parser's events. Failures are
// kept, not thrown: the events come from inside a C parser, which nothing may
// unwind through.
class TableCollector final : public markup::EventSink {
public:
    explicit TableCollector(const std::string& source) : source_(source) {}

    void start(std::string_view name, std::span<const markup::Attribute> attributes) override {
        if (stopped()) return;
        const Tag tag = tag_of(name);
        if (open_.empty()) {
            if (tag == Tag::Table) open_.push_back(tag);
            return;
        }
        open_.push_back(tag);
        guard([&] { opened(tag, attributes); });
    }

    void end(std::string_view) override {
        if (stopped() || open_.empty()) return;
        const Tag tag = open_.back();
        const std::size_t depth = open_.size();
        open_.pop_back();
        guard([&] { closed(tag, depth); });
        if (open_.empty()) done_ = true;
    }

    void text(std::string_view chars) override {
        if (stopped() || cell_depth_ == 0 || hidden_ > 0) return;
        guard([&] {
            cell_.add(chars);
            // A cell longer than any sheet's cell is refused when its text
            // reaches that, not once all of it is held.
            // Measured each time the text has doubled, so that measuring
            // costs no more than reading it.
            if (cell_.size() > std::max(2 * checked_, kMaxCellTextUnits)) {
                checked_ = cell_.size();
                if (cell_.passes(kMaxCellTextUnits)) too_long();
            }
        });
    }

    // Once the first table has ended nothing more is wanted.
    bool stopped() const override { return done_ || failure_.has_value(); }

    std::optional<Rows> take_rows() {
        if (failure_) throw std::runtime_error(*failure_);
        if (!done_ && open_.empty()) return std::nullopt;  // no table at all
        return std::move(rows_);
    }

private:
    template <class F>
    void guard(F f) {
        try {
            f();
        } catch (const std::bad_alloc&) {
            // Its own what() is English.
            if (!failure_) failure_ = "内存不足，无法读完" + quoted_name(source_);
        } catch (const std::exception& e) {
            if (!failure_) failure_ = e.what();
        }
    }

    bool in_cell() const { return cell_depth_ != 0; }

    void opened(Tag tag, std::span<const markup::Attribute> attributes) {
        if (tag == Tag::Hidden) ++hidden_;
        if (tag == Tag::Table) ++nested_tables_;
        // Inside a cell, whatever is there only shapes its text.
        if (in_cell()) {
            if (tag == Tag::Break) cell_.line_break();
            else if (tag == Tag::Cell) cell_.gap(CellText::Gap::Space);
            else if (tag == Tag::Block || tag == Tag::Row || tag == Tag::Table) cell_.gap(CellText::Gap::Line);
            return;
        }
        if (nested_tables_ > 0) return;  // a table not inside a cell of ours: not our rows
        if (tag == Tag::Row) {
            start_row();
            row_depth_ = open_.size();
        } else if (tag == Tag::Cell) {
            // A cell outside any row (lax markup) starts one of its own.
            if (!row_open_) start_row();
            start_cell(attributes);
        }
    }

    void closed(Tag tag, std::size_t depth) {
        if (tag == Tag::Hidden) --hidden_;
        if (tag == Tag::Table && nested_tables_ > 0) --nested_tables_;
        if (depth == 1) {
            // The table ends, and with it whatever it left open.
            if (in_cell()) finish_cell();
            if (row_open_) finish_row();
        } else if (depth == cell_depth_) {
            finish_cell();
        } else if (in_cell()) {
            if (tag == Tag::Cell) cell_.gap(CellText::Gap::Space);
            else if (tag == Tag::Block || tag == Tag::Row || tag == Tag::Table) cell_.gap(CellText::Gap::Line);
        } else if (depth == row_depth_) {
            finish_row();
        }
    }

    void charge(std::size_t cells) {
        used_ += cells;
        if (used_ > kHtmlMaxCells)
            throw std::runtime_error(quoted_name(source_) + "的表格超过 " + std::to_string(kHtmlMaxCells) +
                                     " 个单元格，太大了，无法读取");
    }

    void start_row() {
        if (row_open_) finish_row();
        charge(1);
        rows_.emplace_back();
        column_ = 0;
        row_open_ = true;
        row_depth_ = 0;
    }

    void finish_row() {
        row_open_ = false;
        row_depth_ = 0;
    }

    bool covered(std::size_t column) const {
        return column < covered_until_.size() && covered_until_[column] > rows_.size() - 1;
    }

    void start_cell(std::span<const markup::Attribute> attributes) {
        // Columns that cells of earlier rows reach down into are taken.
        while (covered(column_)) {
            ++column_;
            charge(1);
        }
        if (column_ >= kHtmlMaxColumns)
            throw std::runtime_error(quoted_name(source_) + "的表格第 " + std::to_string(rows_.size()) +
                                     " 行有单元格位于第 " + std::to_string(column_ + 1) + " 列，超过了最多 " +
                                     std::to_string(kHtmlMaxColumns) + " 列的上限");
        const std::size_t columns = std::min(span(attributes, "colspan", kMaxColspan), kHtmlMaxColumns - column_);
        const std::size_t rows = span(attributes, "rowspan", kMaxRowspan);
        charge(columns);
        if (rows > 1) {
            if (covered_until_.size() < column_ + columns) covered_until_.resize(column_ + columns, 0);
            for (std::size_t c = column_; c < column_ + columns; ++c)
                covered_until_[c] = std::max(covered_until_[c], rows_.size() - 1 + rows);
        }
        cell_column_ = column_;
        column_ += columns;
        cell_depth_ = open_.size();
    }

    [[noreturn]] void too_long() const {
        throw std::runtime_error(quoted_name(source_) + "的表格第 " + std::to_string(rows_.size()) + " 行第 " +
                                 std::to_string(cell_column_ + 1) + " 列的文字超过 " +
                                 std::to_string(kMaxCellTextUnits) + " 个字符，任何工作表都放不下");
    }

    void finish_cell() {
        cell_depth_ = 0;
        checked_ = 0;
        if (cell_.passes(kMaxCellTextUnits)) too_long();
        std::string text = cell_.take();
        if (text.empty()) return;
        Row& row = rows_.back();
        if (row.size() <= cell_column_) row.resize(cell_column_ + 1);
        row[cell_column_] = std::move(text);
    }

    const std::string& source_;
    Rows rows_;
    std::vector<Tag> open_;  // elements open inside the first table, the table itself first
    std::vector<std::size_t> covered_until_;  // per column: the first row a rowspan no longer covers
    CellText cell_;
    std::size_t cell_depth_ = 0;  // open_.size() when the cell being read opened; 0 for none
    std::size_t row_depth_ = 0;   // the same for the row's tr; 0 for a row without one
    std::size_t cell_column_ = 0;
    std::size_t column_ = 0;  // where the next cell of the row goes, before taken columns are skipped
    std::size_t nested_tables_ = 0;
    std::size_t hidden_ = 0;
    std::size_t used_ = 0;  // towards kHtmlMaxCells
    std::size_t checked_ = 0;  // the cell text's size when last measured
    bool row_open_ = false;
    bool done_ = false;
    std::optional<std::string> failure_;
};

}  // namespace

std::optional<Rows> read_html_table(std::string_view utf8_text, const std::string& source_path) {
    utf8_text = without_utf8_bom(utf8_text);
    if (utf8_text.size() > INT_MAX) throw std::runtime_error("文件" + quoted_name(source_path) + "太大，无法读取");
    TableCollector collector(source_path);
    markup::feed_html(utf8_text, collector, source_path);
    return collector.take_rows();
}

}  // namespace formats
