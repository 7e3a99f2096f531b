#pragma once
// The record parser shared by whole-text parsing and the reading of a file
// in batches: it can stop at the end of the text it has and go on where it
// stopped once more text is appended.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "formats/csv_reader.h"
#include "formats/utf16.h"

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

// Raw bytes past which a field's text must pass bounds.max_text_units, so
// that it is refused while it is still coming: "" and CR LF halve at most,
// and a UTF-16 unit takes at most 3 bytes. The most there is when no bound
// is set.
inline std::size_t raw_bytes_past_text_bound(const CsvBounds& bounds) {
    const std::size_t units = bounds.max_text_units;
    return units < std::numeric_limits<std::size_t>::max() / 8 ? 6 * units + 6
                                                               : std::numeric_limits<std::size_t>::max();
}

// The separator is fixed at compile time so that the field scan, where the
// time goes, tests against constants.
template <char kSeparator>
class CsvParser {
public:
    CsvParser(CsvTable& table, const ReadLimits& limits, const CsvBounds& bounds)
        : t_(table), max_rows_(limits.max_rows), bounds_(bounds) {}

    // Parses what the table's text holds. With `final`, the text is all
    // there is; else parsing stops before anything that more text could
    // change (a record's last field, a CR that may be followed by LF, a
    // quote that may be doubled) and resumes there on the next call.
    void parse(bool final) {
        s_ = t_.text_;
        final_ = final;
        if (s_.size() >= CsvTable::kUnquoted) throw std::runtime_error("文件太大，无法读取");
        while (step()) {}
        if (final_ && state_ != State::RecordStart) throw std::logic_error("csv parser stopped inside a record");
    }

    // Drops the records parsed so far from the table, with the text only
    // they used, and goes on with the record in progress: memory then holds
    // no more than the records of a window.
    void drop_records() {
        const std::size_t text = record_text_, unquoted = record_unquoted_;
        t_.text_.erase(0, text);
        t_.unquoted_.erase(0, unquoted);
        t_.fields_.erase(t_.fields_.begin(), t_.fields_.begin() + static_cast<std::ptrdiff_t>(record_field_));
        for (Field& f : t_.fields_)
            f.offset -= static_cast<std::uint32_t>(f.size & CsvTable::kUnquoted ? unquoted : text);
        records_before_ += t_.row_ends_.size();
        t_.row_ends_.clear();
        record_text_ = 0;
        pos_ -= text;
        scan_ -= text;
        start_ -= text;
        close_ -= text;
        record_unquoted_ = 0;
        out_start_ -= unquoted;
        record_field_ = 0;
    }

private:
    using Field = CsvTable::Field;
    enum class State { RecordStart, FieldStart, Unquoted, Quoted, AfterClose, FieldEnd };

    bool more_may_come() const { return !final_; }

    // Over one line end at pos_ (CR LF counts as one); false when a CR ends
    // the text so far.
    bool skip_line_end() {
        if (s_[pos_] == '\r') {
            if (pos_ + 1 == s_.size() && more_may_come()) return false;
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n') ++pos_;
        }
        ++pos_;
        ++line_;
        return true;
    }

    // Every field, and every record without one, counts towards the cell bound.
    void count_cell() {
        if (++cells_ > bounds_.max_cells)
            throw std::runtime_error("第 " + std::to_string(line_) + " 行：单元格超过 " +
                                     std::to_string(bounds_.max_cells) + " 个，太大了，无法读取");
    }

    static bool ends_field(char c) {
        // One test for the common case: every stop character is below '-'.
        static_assert(kSeparator <= ',');
        return static_cast<unsigned char>(c) <= ',' && (c == kSeparator || c == '\n' || c == '\r');
    }

    std::size_t skip_unquoted(std::size_t from) const {
        while (from < s_.size() && !ends_field(s_[from])) ++from;
        return from;
    }

    static Field piece(std::size_t offset, std::size_t size) {
        return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size)};
    }

    std::size_t column() const { return t_.fields_.size() - record_field_; }

    // A field is refused once its text passes the bound: exactly when it
    // ends, and while it is still coming once its raw text is so long that
    // what it stands for must pass it. longer_in_utf16() written out: through
    // it the parser's loop compiles to 0.2 % more instructions on a CSV merge.
    void check_text(std::string_view text) const {
        if (text.size() > bounds_.max_text_units && utf16_length(text) > bounds_.max_text_units)
            throw TextLimitReached(records_before_ + t_.row_ends_.size(), column());
    }
    void check_growing(std::size_t raw) const {
        if (raw > raw_bytes_past_text_bound(bounds_))
            throw TextLimitReached(records_before_ + t_.row_ends_.size(), column());
    }

    void end_record() {
        t_.row_ends_.push_back(static_cast<std::uint32_t>(t_.fields_.size()));
        state_ = State::RecordStart;
        record_text_ = pos_;
        record_unquoted_ = t_.unquoted_.size();
        record_field_ = t_.fields_.size();
    }

    void push(Field f, std::string_view text) {
        check_text(text);
        t_.fields_.push_back(f);
        state_ = State::FieldEnd;
    }

    // One step of the state machine; false when the text so far is used up.
    bool step() {
        switch (state_) {
            case State::RecordStart:
                if (pos_ == s_.size()) return false;
                if (t_.row_ends_.size() + records_before_ >= max_rows_) throw RowLimitReached(max_rows_);
                if (s_[pos_] == '\n' || s_[pos_] == '\r') {
                    if (s_[pos_] == '\r' && pos_ + 1 == s_.size() && more_may_come()) return false;
                    count_cell();
                    skip_line_end();
                    end_record();
                    return true;
                }
                state_ = State::FieldStart;
                return true;
            case State::FieldStart:
                // Unquoted fields one after another without leaving the
                // loop: most of a file is such fields.
                for (;;) {
                    if (pos_ == s_.size() && more_may_come()) return false;
                    count_cell();
                    start_ = pos_;
                    if (pos_ < s_.size() && s_[pos_] == '"') {
                        opened_on_ = line_;
                        start_ = scan_ = ++pos_;
                        out_start_ = t_.unquoted_.size();
                        rebuilt_ = false;
                        state_ = State::Quoted;
                        return true;
                    }
                    scan_ = skip_unquoted(pos_);
                    if (scan_ == s_.size() && more_may_come()) {
                        state_ = State::Unquoted;
                        check_growing(scan_ - start_);
                        return false;
                    }
                    pos_ = scan_;
                    push(piece(start_, pos_ - start_), s_.substr(start_, pos_ - start_));
                    if (pos_ < s_.size() && s_[pos_] == kSeparator) {
                        ++pos_;
                        state_ = State::FieldStart;
                        continue;
                    }
                    return true;
                }
            case State::Unquoted:
                scan_ = skip_unquoted(scan_);
                if (scan_ == s_.size() && more_may_come()) {
                    check_growing(scan_ - start_);
                    return false;
                }
                pos_ = scan_;
                push(piece(start_, pos_ - start_), s_.substr(start_, pos_ - start_));
                return true;
            case State::Quoted: return quoted();
            case State::AfterClose: {
                scan_ = skip_unquoted(scan_);
                if (scan_ == s_.size() && more_may_come()) {
                    check_growing(scan_ - start_ + t_.unquoted_.size() - out_start_);
                    return false;
                }
                pos_ = scan_;
                std::string& out = t_.unquoted_;
                const std::size_t after = close_ + 1;
                if (!rebuilt_ && pos_ == after) {
                    push(piece(start_, close_ - start_), s_.substr(start_, close_ - start_));
                    return true;
                }
                if (!rebuilt_) out.append(s_.substr(start_, close_ - start_));
                out.append(s_.substr(after, pos_ - after));
                if (out.size() >= CsvTable::kUnquoted) throw std::runtime_error("文件太大，无法读取");
                Field f = piece(out_start_, out.size() - out_start_);
                f.size |= CsvTable::kUnquoted;
                push(f, std::string_view(out).substr(out_start_));
                return true;
            }
            case State::FieldEnd:
                if (pos_ < s_.size() && s_[pos_] == kSeparator) {
                    ++pos_;
                    state_ = State::FieldStart;
                    return true;
                }
                if (pos_ < s_.size()) {
                    if (!skip_line_end()) return false;
                } else if (more_may_come()) {
                    return false;
                }
                end_record();
                return true;
        }
        return false;
    }

    // A quoted field that holds neither "" nor a line end, and has nothing
    // after its closing quote, is a piece of the text as it stands; any other
    // is rebuilt in the unquoted-text buffer. Which it is shows at the first
    // quote or line end, so rebuilding always starts from the field's start.
    bool quoted() {
        std::string& out = t_.unquoted_;
        for (;;) {
            const std::size_t stop = s_.find_first_of("\"\r\n", scan_);
            if (stop == std::string_view::npos) {
                if (!more_may_come())
                    throw std::runtime_error("第 " + std::to_string(opened_on_) +
                                             " 行开始的带引号字段直到文件末尾都没有结束引号");
                if (rebuilt_) {
                    out.append(s_.substr(pos_));
                    pos_ = s_.size();
                }
                scan_ = s_.size();
                check_growing(scan_ - start_ + out.size() - out_start_);
                return false;
            }
            // A quote or CR last in the text may be the first of two.
            if (stop + 1 == s_.size() && s_[stop] != '\n' && more_may_come()) {
                if (rebuilt_) {
                    out.append(s_.substr(pos_, stop - pos_));
                    pos_ = stop;
                }
                scan_ = stop;
                return false;
            }
            if (!rebuilt_) rebuilt_ = s_[stop] != '"' || (stop + 1 < s_.size() && s_[stop + 1] == '"');
            if (rebuilt_) out.append(s_.substr(pos_, stop - pos_));
            pos_ = stop;
            if (s_[pos_] != '"') {
                skip_line_end();
                out += '\n';
                scan_ = pos_;
                continue;
            }
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
                out += '"';
                pos_ += 2;
                scan_ = pos_;
                continue;
            }
            close_ = pos_++;
            scan_ = pos_;
            state_ = State::AfterClose;
            return true;
        }
    }

    CsvTable& t_;
    std::string_view s_;
    std::size_t max_rows_;
    const CsvBounds& bounds_;
    bool final_ = false;
    State state_ = State::RecordStart;
    std::size_t pos_ = 0;   // consumed up to here
    std::size_t scan_ = 0;  // the field in progress is known to hold no stop before here
    std::size_t start_ = 0, close_ = 0, out_start_ = 0, opened_on_ = 0;
    bool rebuilt_ = false;
    std::size_t record_text_ = 0, record_unquoted_ = 0, record_field_ = 0;
    std::size_t line_ = 1;
    std::size_t cells_ = 0;
    std::size_t records_before_ = 0;  // handed over in earlier batches
};

}  // namespace formats
