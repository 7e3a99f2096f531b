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

// The separator is fixed at compile time so that the field scan, where the
// time goes, tests against constants.
template <char kSeparator>
class CsvParser {
public:
    CsvParser(CsvTable& table, const ReadLimits& limits) : t_(table), s_(table.text_), max_rows_(limits.max_rows) {}

    void parse() {
        if (s_.size() >= CsvTable::kUnquoted) throw std::runtime_error("文件太大，无法读取");
        while (pos_ < s_.size()) record();
    }

private:
    using Field = CsvTable::Field;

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

    void record() {
        if (t_.row_ends_.size() >= max_rows_) throw RowLimitReached(max_rows_);
        if (at_line_end()) {
            count_cell();
            skip_line_end();
            t_.row_ends_.push_back(static_cast<std::uint32_t>(t_.fields_.size()));
            return;
        }
        for (;;) {
            count_cell();
            t_.fields_.push_back(field());
            if (pos_ < s_.size() && s_[pos_] == kSeparator) {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size()) skip_line_end();
            t_.row_ends_.push_back(static_cast<std::uint32_t>(t_.fields_.size()));
            return;
        }
    }

    static Field piece(std::size_t offset, std::size_t size) {
        return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size)};
    }

    // Reads up to (not past) the comma or line end that closes the field.
    Field field() {
        if (pos_ < s_.size() && s_[pos_] == '"') return quoted();
        const std::size_t start = pos_;
        skip_unquoted();
        return piece(start, pos_ - start);
    }

    void skip_unquoted() {
        while (pos_ < s_.size() && !ends_field(s_[pos_])) ++pos_;
    }

    static bool ends_field(char c) {
        // One test for the common case: every stop character is below '-'.
        static_assert(kSeparator <= ',');
        return static_cast<unsigned char>(c) <= ',' && (c == kSeparator || c == '\n' || c == '\r');
    }

    // A quoted field that holds neither "" nor a line end, and has nothing
    // after its closing quote, is a piece of the text as it stands; any other
    // is rebuilt in the unquoted-text buffer. Which it is shows at the first
    // quote or line end, so rebuilding always starts from the field's start.
    Field quoted() {
        const std::size_t opened_on = line_;
        const std::size_t start = ++pos_;
        std::string& out = t_.unquoted_;
        const std::size_t out_start = out.size();
        bool rebuilt = false;
        for (;;) {
            const std::size_t stop = s_.find_first_of("\"\r\n", pos_);
            if (stop == std::string_view::npos)
                throw std::runtime_error("第 " + std::to_string(opened_on) + " 行开始的带引号字段直到文件末尾都没有结束引号");
            if (!rebuilt) rebuilt = s_[stop] != '"' || (stop + 1 < s_.size() && s_[stop + 1] == '"');
            if (rebuilt) out.append(s_.substr(pos_, stop - pos_));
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
            const std::size_t close = pos_++;
            const std::size_t after = pos_;
            skip_unquoted();
            if (!rebuilt && pos_ == after) return piece(start, close - start);
            if (!rebuilt) out.append(s_.substr(start, close - start));
            out.append(s_.substr(after, pos_ - after));
            if (out.size() >= CsvTable::kUnquoted) throw std::runtime_error("文件太大，无法读取");
            Field f = piece(out_start, out.size() - out_start);
            f.size |= CsvTable::kUnquoted;
            return f;
        }
    }

    CsvTable& t_;
    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t cells_ = 0;
    std::size_t max_rows_;
};

std::size_t csv_records_end(std::string_view s, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t r = 0; r < count; ++r) {
        if (pos >= s.size()) return std::string_view::npos;
        for (;;) {  // one field after another, by the same rules as CsvParser
            if (pos < s.size() && s[pos] == '"') {
                for (++pos;;) {
                    const std::size_t quote = s.find('"', pos);
                    if (quote == std::string_view::npos) return std::string_view::npos;
                    pos = quote + 1;
                    if (pos < s.size() && s[pos] == '"') ++pos;
                    else break;
                }
            }
            while (pos < s.size() && s[pos] != ',' && s[pos] != '\n' && s[pos] != '\r') ++pos;
            if (pos < s.size() && s[pos] == ',') {
                ++pos;
                continue;
            }
            if (pos < s.size()) pos += s[pos] == '\r' && pos + 1 < s.size() && s[pos + 1] == '\n' ? 2 : 1;
            break;
        }
    }
    return pos < s.size() ? pos : std::string_view::npos;
}

Rows CsvTable::to_rows() const {
    Rows rows(row_count());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto fields = row(r);
        rows[r].reserve(fields.size());
        for (const Field& f : fields) rows[r].emplace_back(std::string(text(f)));
    }
    return rows;
}

CsvTable parse_csv_table(std::string utf8, const ReadLimits& limits, char separator) {
    CsvTable table;
    table.text_ = std::move(utf8);
    if (separator == '\t') CsvParser<'\t'>(table, limits).parse();
    else CsvParser<','>(table, limits).parse();
    return table;
}

Rows parse_csv(std::string_view utf8) { return parse_csv_table(std::string(utf8)).to_rows(); }

}  // namespace formats
