#pragma once
// The stacking rule's placement of one file's rows after another's on the
// sheet "合并表", with the options that change where cells land: a first
// column naming each row's file, and columns placed by their header text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/merge_options.h"
#include "engine/output.h"
#include "engine/sheet_rows.h"
#include "formats/cell.h"
#include "formats/path.h"

namespace engine_detail {

class JudgedRow;

// Header texts as a reader compares them: blanks around them do not count.
std::string header_key(std::string_view text);
std::string header_key(const formats::Cell& cell);

inline const char* const kSourceHeader = "来源文件";

class Stack {
public:
    // `n`: the header-row count. Headers are aligned only with n >= 1, since
    // without a header row there is nothing to align by.
    Stack(OutputSheet& sheet, const formats::WriterLimits& limits, const MergeOptions& options, int n)
        : sheet_(sheet),
          limits_(limits),
          n_(n),
          shift_(options.source_column ? 1 : 0),
          source_column_(options.source_column),
          align_(options.align_headers && n >= 1) {}

    long long running_rows() const { return running_rows_; }
    OutputSheet& sheet() const { return sheet_; }

    // How the source column names a file: by its name unless set.
    std::function<std::string(const std::string& path)> shown_name;
    std::string source_name(const std::string& path) const {
        return shown_name ? shown_name(path) : formats::file_name(path);
    }

    // Whether no option moves a cell away from its own column, so that a
    // plain SheetPlacer may place a file's cells; else a StackStreamer does.
    bool moves_cells() const { return source_column_ || align_; }
    // Counts `rows` more placed by a SheetPlacer below those so far.
    void placed(std::size_t rows) { running_rows_ += static_cast<long long>(rows); }

    // Places rows first..count-1 of `path` below the rows placed so far;
    // rows before `first` are the ones the stacking rule drops. `width(r)` is
    // row r's cell count, `key(r, c)` the header text of its cell c, and
    // `write_cell(r, c, row, col)` writes that cell at the output place given.
    // A row or column the sheet cannot hold fails with the file named.
    template <class Width, class Key, class WriteCell>
    void place(const std::string& path, std::size_t count, std::size_t first, Width width, Key key,
               WriteCell write_cell);

    // The same for rows of cells, each written with its format in `formats`, if any.
    void place(const std::string& path, const formats::Rows& rows, std::size_t first,
               const CellFormats* formats = nullptr);

private:
    friend class StackStreamer;
    friend class StackPlacement;
    // Output columns (before the source column) of one file's columns.
    struct FileColumns {
        std::vector<std::uint32_t> of;
        std::unordered_map<std::string, std::uint32_t> occurrences;  // of each header text so far, left to right
        std::size_t header = 0;  // the file's header row
        std::size_t header_width = 0;
        bool first_file = false;
    };
    // Maps the file's next column, the k-th of its header text, to the k-th
    // output column of that text, or to a new column at the right whose
    // header cell is written in the header row.
    template <class Key, class WriteCell>
    void map_next(FileColumns& columns, const std::string& path, Key& key, WriteCell& write_cell);
    [[noreturn]] void too_wide(const std::string& path, std::size_t r) const {
        throw too_many_columns(path, r, limits_);
    }

    OutputSheet& sheet_;
    const formats::WriterLimits& limits_;
    int n_;
    std::uint32_t shift_;
    bool source_column_;
    bool align_;
    long long running_rows_ = 0;
    // Aligned headers: the output columns of each header text, left to right.
    std::unordered_map<std::string, std::vector<std::uint32_t>> columns_;
    std::uint32_t next_column_ = 0;
    std::optional<std::uint32_t> header_row_;  // where the first file's header row landed
};

// Places one file's cells below the rows placed so far as a reader hands
// them over, with the options that move cells, as place() would place the
// whole file: a large sheet is never held whole. Only the header rows wait,
// until the first cell below them shows which row is the header. Not for a
// negative header-row count, whose kept rows show only at the file's end.
class StackStreamer final : public formats::CellSink {
public:
    StackStreamer(Stack& stack, const std::string& path, CellChoices choices);
    void cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) override;
    void text(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    void field(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    bool wants_formats() const override { return choices_.formats != nullptr; }
    void formatted(std::uint32_t row, std::uint32_t col, formats::Cell&& value, std::string_view code) override;
    // The values of a row held until it was judged, as given, at `row`.
    void place_row(std::uint32_t row, const JudgedRow& values, std::string_view fields);
    // After the reader: places header rows still waiting, and counts the
    // file's rows on the stack.
    void finish();

private:
    // Whether the cell at `row` must wait for the header; maps it first once
    // `row` lies below the header rows.
    bool waits(std::uint32_t row) { return !mapped_ && waits_for_header(row); }
    bool waits_for_header(std::uint32_t row);
    void map_header(std::size_t header);
    template <class Write>
    void place(std::uint32_t row, std::uint32_t col, Write&& write);
    void place_waiting(std::size_t r, std::size_t c);

    Stack& stack_;
    const std::string& path_;
    CellChoices choices_;
    const bool first_file_;
    const std::size_t first_;  // rows before it are dropped
    const std::uint32_t out_row_;
    const std::string name_;
    bool mapped_;
    Stack::FileColumns columns_;
    FileFormats file_formats_;
    SourceRows waiting_;      // the header rows, while the header is unknown
    formats::Rows header_rows_;
    std::size_t named_ = 0;   // rows from `first_` whose source cell is written
    bool name_measured_ = false;
    std::size_t rows_placed_ = 0;
    // The output column of each source column met so far, source column
    // included, or kNoColumn.
    static constexpr std::uint32_t kNoColumn = UINT32_MAX;
    std::vector<std::uint32_t> placed_;
    std::uint32_t place_column(std::uint32_t row, std::uint32_t col);
    // The last row placed and its output row; none at first.
    std::uint64_t row_seen_ = UINT64_MAX;
    std::uint32_t at_seen_ = 0;
};

template <class Key, class WriteCell>
void Stack::map_next(FileColumns& columns, const std::string& path, Key& key, WriteCell& write_cell) {
    const std::size_t c = columns.of.size();
    // Columns past the header row's last cell have no header text; they go
    // in order under the columns that had none either.
    std::string text = c < columns.header_width ? key(columns.header, c) : std::string();
    const std::uint32_t k = columns.occurrences[text]++;
    std::vector<std::uint32_t>& out = columns_[text];
    if (columns.first_file) {
        out.push_back(static_cast<std::uint32_t>(c));
        next_column_ = std::max(next_column_, static_cast<std::uint32_t>(c + 1));
    } else if (k >= out.size()) {
        if (next_column_ + shift_ >= limits_.cols) too_wide(path, columns.header);
        out.push_back(next_column_++);
        if (header_row_ && !text.empty()) {
            try {
                write_cell(columns.header, c, *header_row_, out.back() + shift_);
            } catch (const formats::SaveError&) {
                throw;
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(cell_failure(path, columns.header, c, e.what()));
            }
        }
    }
    columns.of.push_back(out[k]);
}

// One file's rows placed below the rows placed so far, a stretch at a time,
// as Stack::place places them all at once: a file read in batches is never
// held whole. Rows before `first` are the ones the stacking rule drops.
class StackPlacement {
public:
    StackPlacement(Stack& stack, const std::string& path, std::size_t first)
        : stack_(stack),
          path_(path),
          first_(first),
          out_row_(static_cast<std::uint32_t>(stack.running_rows_)),
          first_file_(stack.running_rows_ == 0) {}

    // Rows begin..end-1 of the file, after those of the calls before. With
    // aligned headers the first call that places a row maps the columns by
    // the header row `header`, of `header_width` cells, whose text
    // `key(header, c)` must still give. `width`, `key` and `write_cell` as
    // for Stack::place.
    template <class Width, class Key, class WriteCell>
    void rows(std::size_t begin, std::size_t end, std::size_t header, std::size_t header_width, Width width, Key key,
              WriteCell write_cell);

    // Counts the rows placed on the stack.
    void finish() { stack_.running_rows_ += static_cast<long long>(placed_); }

private:
    Stack& stack_;
    const std::string& path_;
    const std::size_t first_;
    const std::uint32_t out_row_;
    const bool first_file_;
    bool started_ = false;
    std::size_t placed_ = 0;
    Stack::FileColumns columns_;
    std::string name_;
};

template <class Width, class Key, class WriteCell>
void StackPlacement::rows(std::size_t begin, std::size_t end, std::size_t header, std::size_t header_width, Width width,
                          Key key, WriteCell write_cell) {
    Stack& s = stack_;
    begin = std::max(begin, first_);
    if (begin >= end) return;
    if (std::uint64_t{out_row_} + placed_ + (end - begin) > s.limits_.rows)
        throw too_many_rows(path_, s.limits_);
    // A sheet is never cut short silently: a row too wide fails before any is written.
    if (!s.align_)
        for (std::size_t r = begin; r < end; ++r)
            if (width(r) + s.shift_ > s.limits_.cols) s.too_wide(path_, r);

    if (!started_) {
        started_ = true;
        if (s.align_) {
            columns_.first_file = first_file_;
            columns_.header = header;
            columns_.header_width = header_width;
            if (first_file_ && header >= first_) s.header_row_ = out_row_ + static_cast<std::uint32_t>(header - first_);
            // Every header column first, so that a new header gets its column
            // even where the file holds no value under it.
            while (columns_.of.size() < columns_.header_width) s.map_next(columns_, path_, key, write_cell);
        }
        if (s.source_column_) name_ = s.source_name(path_);
    }
    for (std::size_t r = begin; r < end; ++r) {
        const std::uint32_t at = out_row_ + static_cast<std::uint32_t>(r - first_);
        // The header rows kept from the first file are labelled as a header.
        if (s.source_column_)
            s.sheet_.text(at, 0, first_file_ && s.n_ > 0 && r < static_cast<std::size_t>(s.n_) ? kSourceHeader : name_);
        const std::size_t cells = width(r);
        for (std::size_t c = 0; c < cells; ++c) {
            std::uint32_t col = static_cast<std::uint32_t>(c);
            if (s.align_) {
                while (columns_.of.size() <= c) s.map_next(columns_, path_, key, write_cell);
                col = columns_.of[c];
                if (col + s.shift_ >= s.limits_.cols) s.too_wide(path_, r);
            }
            try {
                write_cell(r, c, at, col + s.shift_);
            } catch (const formats::SaveError&) {
                throw;  // the output's failure, not the file's
            } catch (const std::runtime_error& e) {
                // The writer knows the cell, not the file it came from.
                throw std::runtime_error(cell_failure(path_, r, c, e.what()));
            }
        }
    }
    placed_ = std::max(placed_, end - first_);
}

template <class Width, class Key, class WriteCell>
void Stack::place(const std::string& path, std::size_t count, std::size_t first, Width width, Key key,
                  WriteCell write_cell) {
    if (first >= count) return;
    StackPlacement placement(*this, path, first);
    const std::size_t header = header_row(count, n_);
    placement.rows(first, count, header, align_ ? width(header) : 0, width, key, write_cell);
    placement.finish();
}

}  // namespace engine_detail
