#include <stdexcept>
#include <string>

#include "formats/csv_reader.h"

// How the comma-separated text is read.
//
// Regular input:
// - a record ends at CR LF, CR or LF outside quotes; a blank line is a record
//   with no fields, and a final line end adds no record after it;
// - fields are split on ","; white space belongs to the field; a line that
//   ends in "," has a last, empty field;
// - a field whose first character is '"' is quoted: commas and line ends up
//   to the closing quote belong to it, "" stands for one quote, and every
//   line end inside it (CR LF, CR or LF) becomes a single "\n".
//
// Irregular input, read the way spreadsheet programs read it:
// - a quote inside a field that did not begin with one is an ordinary character;
// - characters between a closing quote and the next comma or line end are
//   kept, appended to the field as they stand (quotes included);
// - a quote that is never closed is refused rather than read to the end of the
//   file: that would silently fold every later line into one cell.

namespace formats {

namespace {

class CsvParser {
public:
    explicit CsvParser(std::string_view text) : s_(text) {}

    Rows parse() {
        Rows rows;
        while (pos_ < s_.size()) rows.push_back(record());
        return rows;
    }

private:
    bool at_line_end() const { return pos_ < s_.size() && (s_[pos_] == '\n' || s_[pos_] == '\r'); }

    // Steps over one line end (CR LF counts as one).
    void skip_line_end() {
        if (s_[pos_] == '\r' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        ++line_;
    }

    // Every field, and every record without one, counts towards kMaxCsvCells.
    void count_cell() {
        if (++cells_ > kMaxCsvCells)
            throw std::runtime_error("第 " + std::to_string(line_) + " 行：单元格超过 " +
                                     std::to_string(kMaxCsvCells) + " 个，太大了，无法读取");
    }

    Row record() {
        Row row;
        if (at_line_end()) {
            count_cell();
            skip_line_end();
            return row;
        }
        // Records of a file are mostly alike in width: growing each one from
        // empty would reallocate it several times.
        row.reserve(width_);
        for (;;) {
            count_cell();
            row.emplace_back(field());
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size()) skip_line_end();
            width_ = row.size();
            return row;
        }
    }

    // Reads up to (not past) the comma or line end that closes the field.
    std::string field() {
        if (pos_ < s_.size() && s_[pos_] == '"') {
            std::string out;
            quoted(out);
            out.append(unquoted());
            return out;
        }
        return std::string(unquoted());
    }

    std::string_view unquoted() {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && !ends_field(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    static bool ends_field(char c) {
        // One test for the common case: every stop character is below '-'.
        return static_cast<unsigned char>(c) <= ',' && (c == ',' || c == '\n' || c == '\r');
    }

    void quoted(std::string& out) {
        const std::size_t opened_on = line_;
        ++pos_;
        for (;;) {
            const std::size_t stop = s_.find_first_of("\"\r\n", pos_);
            if (stop == std::string_view::npos)
                throw std::runtime_error("第 " + std::to_string(opened_on) + " 行开始的带引号字段直到文件末尾都没有结束引号");
            out.append(s_.substr(pos_, stop - pos_));
            pos_ = stop;
            if (s_[pos_] != '"') {
                skip_line_end();
                out += '\n';
                continue;
            }
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
                out += '"';
                pos_ += 2;
                continue;
            }
            ++pos_;
            return;
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t cells_ = 0;
    std::size_t width_ = 0;  // of the last record
};

}  // namespace

Rows parse_csv(std::string_view utf8) { return CsvParser(utf8).parse(); }

}  // namespace formats
