#pragma once
// Comma-separated records, decoded from GB18030 (GBK's superset), or from
// UTF-8 or UTF-16 when the bytes say so.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cell.h"
#include "formats/cell_sink.h"

namespace formats {

// Cells of a file held in memory at once, counting an empty record as one: a
// file of bare commas or line ends would otherwise cost some 40 bytes per
// input byte. A file read in batches is bounded by what its output holds
// instead (CsvBounds).
inline constexpr std::size_t kMaxCsvCells = std::size_t{1} << 24;

// What a file read in batches may hold beyond ReadLimits' rows.
struct CsvBounds {
    // Fields of the file, counting an empty record as one.
    std::size_t max_cells = kMaxCsvCells;
    // UTF-16 code units of one field: a field past it is refused as soon as
    // it is met (TextLimitReached), not after all of it is read.
    std::size_t max_text_units = std::numeric_limits<std::size_t>::max();
    // Bytes of the file read at once; small only in tests of the window edges.
    std::size_t window = std::size_t{1} << 20;
    // Records the first batch holds at least (fewer only when the file has
    // fewer), so that a caller sees its header rows together.
    std::size_t first_batch = 0;
};

// A field longer than CsvBounds::max_text_units, by record and field from 0.
struct TextLimitReached : std::runtime_error {
    TextLimitReached(std::size_t row, std::size_t col) : std::runtime_error("字段的文字超过上限"), row(row), col(col) {}
    std::size_t row, col;
};

// The records of a file as pieces of its decoded text: 8 bytes a field, where
// a cell of its own would cost some 40 plus the text.
class CsvTable {
public:
    struct Field {
        std::uint32_t offset;
        std::uint32_t size;  // the top bit set: the piece lies in the unquoted-text buffer
    };
    std::size_t row_count() const { return row_ends_.size(); }
    std::span<const Field> row(std::size_t r) const {
        const std::size_t begin = r == 0 ? 0 : row_ends_[r - 1];
        return {fields_.data() + begin, row_ends_[r] - begin};
    }
    std::string_view text(Field f) const {
        if (f.size & kUnquoted) return std::string_view(unquoted_).substr(f.offset, f.size & ~kUnquoted);
        return std::string_view(text_).substr(f.offset, f.size);
    }
    // Every field as a text cell.
    Rows to_rows() const;

private:
    template <char>
    friend class CsvParser;
    friend class CsvBatches;
    friend CsvTable parse_csv_table(std::string utf8, const ReadLimits& limits, char separator);
    static constexpr std::uint32_t kUnquoted = 0x80000000u;
    std::string text_;
    std::string unquoted_;  // quoted fields rebuilt: they held "" or a line end, or text after the closing quote
    std::vector<Field> fields_;
    std::vector<std::uint32_t> row_ends_;  // one past each record's last field
};

// Parses already-decoded UTF-8 text. Every field is text. Fields are
// separated by `separator`, ',' or '\t' (text saved from a spreadsheet as
// tab-separated reads with the same quoting rules). Throws
// std::runtime_error past kMaxCsvCells, and RowLimitReached at the first
// record past `limits`.
CsvTable parse_csv_table(std::string utf8, const ReadLimits& limits = {}, char separator = ',');
// The same as rows of text cells, for tests and the fuzz targets.
Rows parse_csv(std::string_view utf8);

// A text file's bytes as UTF-8: UTF-16 (little- or big-endian) or UTF-8 when
// a byte-order mark says so, UTF-8 when the bytes are valid UTF-8 holding
// non-ASCII text, GB18030 otherwise. Decoding is strict: throws
// std::runtime_error naming the file and the line of the first bad bytes.
std::string decode_text_file(std::string_view bytes, const std::string& path);

// Reads, decodes and parses a file a window at a time, handing over its
// records in batches of whole records: `batch(table, first)` gets records
// first .. first + table.row_count() - 1, and returns. Memory stays at a
// window's worth of records whatever the file's size. Throws
// std::runtime_error with a Chinese message naming the file (and the line,
// for a decoding failure), RowLimitReached at the first record past
// `limits`, TextLimitReached at a field past `bounds`.
using CsvBatch = std::function<void(const CsvTable& table, std::size_t first)>;
void read_csv_batches(const std::string& path, const ReadLimits& limits, const CsvBounds& bounds,
                      const CsvBatch& batch);

// The whole file as one table.
CsvTable read_csv_table(const std::string& path, const ReadLimits& limits = {});
// The same as rows of text cells, for tests.
Rows read_csv(const std::string& path);

}  // namespace formats
