#pragma once
// Turns the element events of an XML Spreadsheet document into rows of cells.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/cell.h"
#include "formats/ssml/namespaces.h"
#include "formats/markup/events.h"

namespace formats::ssml {

// Rows are gathered from element events rather than from a document tree:
// the events follow the same lenient structure (auto-closed elements end
// where the tree would end them), and building and freeing a node per tag
// costs most of a merge's time.
//
// Rows are the row elements of tables in the spreadsheet namespace (see
// Namespaces), nested ones too: once a table has been seen, a row element
// outside every table, such as those of Excel's external-reference caches
// (in Excel's own namespace besides), is none. Each table's rows follow the
// rows before them and take their ss:Index (from 1) within it, the rows they
// skip left empty; in a document without any table, the rows outside count,
// as one table.
//
// A failure inside an event (a cell too far right, too many cells, memory)
// is kept rather than thrown, since an event may be raised from inside a C
// parser that nothing may unwind through; stopped() turns true and
// take_rows() throws it.
class RowCollector final : public markup::EventSink {
public:
    // `inherited`: the declarations in scope where the events start.
    explicit RowCollector(const std::string& source, Namespaces inherited = {})
        : source_(source), namespaces_(std::move(inherited)) {}

    void start(std::string_view name, std::span<const markup::Attribute> attributes) override;
    void end(std::string_view name) override;
    void text(std::string_view chars) override;
    bool stopped() const override { return failure_.has_value(); }

    Rows take_rows();
    // Those in scope at the latest event.
    const Namespaces& namespaces() const { return namespaces_; }

private:
    enum class Kind : std::uint8_t { Other, Table, Row, Cell, Data };
    static constexpr std::size_t kNone = SIZE_MAX;

    struct Frame {
        Kind kind;
        bool captured = false;      // a data element whose text is its cell's value
        std::uint32_t declared = 0;  // namespace declarations it made
        std::size_t hides = kNone;  // the open data whose text this element keeps out
    };
    struct Table {
        std::size_t next_row = 0;  // from 0, within the table
    };
    struct OpenRow {
        std::size_t row;  // kNone for one past kSsmlMaxRows
        std::size_t next_column;
        std::size_t number;  // from 1, within its table
    };
    struct OpenCell {
        std::size_t row;  // kNone for a cell outside any row, or in one past kSsmlMaxRows
        std::size_t column;
        bool has_data;
        std::size_t past_row = 0;  // the number of the row past kSsmlMaxRows it is in
    };
    struct OpenData {
        std::size_t cell;  // index into cells_
        std::string type;
        std::string text;
        int hidden = 0;
    };

    static Kind kind_of(std::string_view name);
    bool counted(Kind kind, std::string_view name) const;
    void open(std::string_view name, std::span<const markup::Attribute> attributes);
    void close();
    void open_row(std::span<const markup::Attribute> attributes);
    void open_cell(std::span<const markup::Attribute> attributes);
    bool open_data(std::span<const markup::Attribute> attributes);
    void close_data();
    // Adds `count` cells towards kSsmlMaxCells; false, failed, past it.
    bool count_cells(std::size_t count);
    void too_many_cells();
    void fail(std::string message);

    const std::string& source_;
    Namespaces namespaces_;
    Rows rows_;
    std::vector<Table> tables_;  // those open
    bool seen_table_ = false;
    Table outside_;                // the rows outside every table
    std::vector<std::size_t> outside_rows_;
    std::vector<Frame> frames_;
    std::vector<OpenRow> open_rows_;
    std::vector<OpenCell> cells_;
    std::vector<OpenData> data_;
    std::size_t cell_count_ = 0;
    std::optional<std::string> failure_;
};

}  // namespace formats::ssml
