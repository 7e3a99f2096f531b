#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "formats/csv/csv_parser.h"
#include "formats/csv_reader.h"
#include "formats/file_io.h"
#include "formats/text_decode.h"

namespace formats {

namespace {

// 1-based line of `offset`, counting CR LF, CR and LF each as one line end.
std::size_t line_of(std::string_view bytes, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') ++line;
        else if (bytes[i] == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n')) ++line;
    }
    return line;
}

// Bytes on `line` of the file that `encoding` cannot decode.
std::runtime_error undecodable(const std::string& path, std::size_t line, const char* encoding) {
    return std::runtime_error(quoted_name(path) + " 第 " + std::to_string(line) + " 行含有 " + encoding +
                              " 无法解码的字节");
}

bool has_non_ascii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Text saved as UTF-16 ("Unicode text") keeps its byte-order mark; a last
// odd byte is half a character, so the file is cut short.
std::string decode_utf16(std::string_view body, bool big_endian, const std::string& path) {
    if (body.size() % 2 != 0)
        throw std::runtime_error(quoted_name(path) + " 是 UTF-16 文本，但最后一个字符不完整，文件可能没有保存完整");
    const auto* units = reinterpret_cast<const unsigned char*>(body.data());
    return big_endian ? utf16be_to_utf8(units, body.size() / 2) : utf16le_to_utf8(units, body.size() / 2);
}

}  // namespace

// GBK (read as GB18030, which holds it whole and adds what it lacks: rare
// names, ㊣) is what these files are usually saved in, but "CSV UTF-8"
// exports are common too: a byte-order mark, or non-ASCII bytes that form
// valid UTF-8, mark those. Reading them as GBK would fail or merge garbled
// text.
std::string decode_text_file(std::string_view bytes, const std::string& path) {
    if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), false, path);
    if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), true, path);
    if (bytes.starts_with(kUtf8Bom)) {
        const std::string_view body = bytes.substr(kUtf8Bom.size());
        std::size_t bad = 0;
        if (auto text = decode_codepage(body, 65001, &bad)) return std::move(*text);
        throw undecodable(path, line_of(body, bad), "UTF-8");
    }
    if (has_non_ascii(bytes) && is_valid_utf8(bytes)) return std::string(bytes);
    std::size_t bad = 0;
    if (auto text = decode_codepage(bytes, 54936, &bad)) return std::move(*text);
    throw undecodable(path, line_of(bytes, bad), "GBK");
}

namespace {

enum class Encoding { Utf8, Gb18030, Utf16Le, Utf16Be };

// Bytes of the file read and not yet decoded, in a buffer that only grows,
// so that its room is cleared once per file, not once per window.
class Window {
public:
    std::string_view bytes() const { return {buf_.data(), size_}; }
    // Appends up to `more` bytes of the file; true at its end.
    bool fill(InputFile& file, std::size_t more) {
        const std::size_t stop = size_ + more;
        if (buf_.size() < stop) buf_.resize(stop);
        while (size_ < stop) {
            const std::size_t got = file.read(buf_.data() + size_, stop - size_);
            if (got == 0) return true;
            size_ += got;
        }
        return false;
    }
    void drop(std::size_t n) {
        std::memmove(buf_.data(), buf_.data() + n, size_ - n);
        size_ -= n;
    }
    void clear() { size_ = 0; }
    // Back to the file's first byte after its byte-order mark of `mark`
    // bytes, with nothing read.
    void restart(InputFile& file, std::size_t mark) {
        file.rewind();
        clear();
        if (mark > 0) {
            fill(file, mark);
            clear();
        }
    }

private:
    std::string buf_;
    std::size_t size_ = 0;
};

// Whether bytes valid UTF-8 up to `valid` hold a byte that is none, rather
// than a sequence cut by the window's end, carried into the next; `end`:
// the file ends with them.
bool no_utf8(std::string_view bytes, std::size_t valid, bool end) {
    return valid < bytes.size() && (end || bytes.size() - valid >= 4);
}

// The file's encoding, by decode_text_file's rules; its byte-order mark, of
// `mark` bytes, is dropped from `w`. Whether text without a mark is UTF-8
// depends on all of it: the file is read on to tell, stopping at the first
// byte that is no UTF-8 (in GBK text, most often within the first line).
// `w` keeps the first window unless the file had to be read further, when
// it is left empty and the file rewound.
Encoding detect(InputFile& file, std::size_t window, Window& w, bool& end, std::size_t& mark) {
    end = w.fill(file, std::max<std::size_t>(window, 4));
    const std::string_view start = w.bytes();
    mark = 0;
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
        mark = 2;
        const Encoding found = start[0] == '\xFF' ? Encoding::Utf16Le : Encoding::Utf16Be;
        w.drop(mark);
        return found;
    }
    if (start.starts_with(kUtf8Bom)) {
        mark = 3;
        w.drop(mark);
        return Encoding::Utf8;
    }
    Encoding found = Encoding::Gb18030;
    bool non_ascii = false, read_on = false;
    for (;;) {
        const std::string_view bytes = w.bytes();
        non_ascii = non_ascii || has_non_ascii(bytes);
        const std::size_t valid = utf8_valid_up_to(bytes);
        if (no_utf8(bytes, valid, end)) break;
        if (end) {
            if (non_ascii) found = Encoding::Utf8;
            break;
        }
        read_on = true;
        w.drop(valid);
        end = w.fill(file, window);
    }
    if (read_on) {
        w.restart(file, mark);
        end = false;
    }
    return found;
}

// Counts records in undecoded GB18030 or UTF-8 as the parser splits them
// (only the bytes , " CR LF decide, and no longer character holds one), to
// tell whether a file holds more than `most` records before any is placed.
class RecordCounter {
public:
    // `longest`: raw bytes past which a field is refused anyway.
    RecordCounter(std::size_t most, std::size_t longest) : most_(most), longest_(longest) {}
    // True once a record past `most` starts; gives up (false ever after) at
    // a NUL byte, which is no text this count knows, and at a field the
    // parser refuses as soon as it meets it.
    bool feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (gave_up_ || ++field_bytes_ > longest_) return false;
            if (after_cr_) {
                after_cr_ = false;
                if (c == '\n') continue;
            }
            if (c == '\0') gave_up_ = true;
            if (at_start_) {
                if (ended_ >= most_) return true;
                at_start_ = false;
                state_ = State::FieldStart;
            }
            switch (state_) {
                case State::Quoted:
                    if (c == '"') state_ = State::QuoteInQuoted;
                    continue;
                case State::QuoteInQuoted:
                    if (c == '"') {
                        state_ = State::Quoted;
                        continue;
                    }
                    break;
                case State::FieldStart:
                    if (c == '"') {
                        state_ = State::Quoted;
                        continue;
                    }
                    break;
                case State::Unquoted: break;
            }
            if (c == ',' || c == '\n' || c == '\r') field_bytes_ = 0;
            if (c == ',') state_ = State::FieldStart;
            else if (c == '\n' || c == '\r') {
                ++ended_;
                at_start_ = true;
                after_cr_ = c == '\r';
            } else state_ = State::Unquoted;
        }
        return false;
    }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    std::size_t most_, longest_;
    std::size_t ended_ = 0, field_bytes_ = 0;
    State state_ = State::FieldStart;
    bool at_start_ = true, after_cr_ = false, gave_up_ = false;
};

// 1-based line of byte `offset` of the text after `mark`, counted as line_of does.
std::size_t line_in_file(InputFile& file, std::size_t mark, std::size_t offset) {
    file.rewind();
    Window w;
    w.fill(file, mark + offset);
    const std::string_view bytes = w.bytes();
    return line_of(bytes.substr(std::min(mark, bytes.size())), offset);
}

}  // namespace

// The file read and decoded a window at a time, its records parsed as the
// text comes and handed over in batches of whole records.
class CsvBatches {
public:
    CsvBatches(const std::string& path, const ReadLimits& limits, const CsvBounds& bounds, const CsvBatch& batch)
        : file_(path), bounds_(bounds), batch_(batch), parser_(table_, limits, bounds_), max_rows_(limits.max_rows) {}

    void run() {
        // No larger than the file needs: a small file costs no window's room.
        const std::size_t most = std::max<std::size_t>(bounds_.window, 1);
        const std::size_t window = static_cast<std::size_t>(
            std::clamp<std::uint64_t>(file_.size() + 1, std::min<std::size_t>(most, 1 << 16), most));
        Window raw;
        bool end = false;
        encoding_ = detect(file_, window, raw, end, mark_);
        bool primed = raw.bytes().size() > 0 || end;  // the first window is read already
        // A file far longer than the rows left is refused before any of it
        // is placed: those rows would be written onto the sheet only to be
        // thrown away. UTF-16 has its line ends in two bytes, and is left to
        // the parser.
        const bool utf16 = encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be;
        if (max_rows_ != ReadLimits{}.max_rows && !utf16 && file_.size() >= mark_ + max_rows_) {
            if (past_rows(raw, end, window)) throw RowLimitReached(max_rows_);
            if (!end) {  // read again from the start
                raw.restart(file_, mark_);
                primed = false;
            }
        }
        for (bool last = false; !last;) {
            if (!primed) end = raw.fill(file_, window);
            primed = false;
            last = end;
            const std::size_t used = decode(raw.bytes(), end);
            offset_ += used;
            raw.drop(used);
            try {
                parser_.parse(end);
            } catch (const RowLimitReached&) {
                throw;  // the caller names the file and its own limit
            } catch (const TextLimitReached&) {
                throw;
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(quoted_name(file_.path()) + " " + e.what());
            }
            hand_over(end);
        }
        file_.finish();
    }

    // After run(): the records of the last batch, all of the file's when
    // they came in one.
    CsvTable take() { return std::move(table_); }

private:
    // Whether the file holds more records than the rows left. Its line ends
    // bound its records from above and are counted fast, so only a file
    // with as many line ends as that is counted record by record. `raw` is
    // the first window; with `end`, all of the file.
    bool past_rows(const Window& raw, bool end, std::size_t window) {
        const auto line_ends = [](std::string_view bytes) {
            // Counted a block at a time in bytes, which the compiler does
            // many at once.
            std::size_t n = 0;
            for (std::size_t i = 0; i < bytes.size(); i += 255) {
                const std::size_t stop = std::min(bytes.size(), i + 255);
                unsigned char k = 0;
                for (std::size_t j = i; j < stop; ++j) k += (bytes[j] == '\n') | (bytes[j] == '\r');
                n += k;
            }
            return n;
        };
        RecordCounter counter(max_rows_, raw_bytes_past_text_bound(bounds_));
        if (end) return line_ends(raw.bytes()) >= max_rows_ && counter.feed(raw.bytes());
        Window probe;
        file_.rewind();
        std::size_t ends = 0;
        for (bool probe_end = false; ends < max_rows_;) {
            if (probe_end) return false;
            probe_end = probe.fill(file_, window);
            ends += line_ends(probe.bytes());
            probe.clear();
        }
        file_.rewind();
        for (bool probe_end = false; !probe_end;) {
            probe_end = probe.fill(file_, window);
            if (counter.feed(probe.bytes())) return true;
            probe.clear();
        }
        return false;
    }

    // Appends the UTF-8 of raw's leading whole characters to the table's
    // text; returns how many bytes that took. What is left is a character
    // cut by the window's end.
    std::size_t decode(std::string_view raw, bool end) {
        std::string& text = table_.text_;
        switch (encoding_) {
            case Encoding::Utf8: {
                const std::size_t valid = utf8_valid_up_to(raw);
                if (no_utf8(raw, valid, end)) fail("UTF-8", valid);
                text.append(raw.substr(0, valid));
                return valid;
            }
            case Encoding::Gb18030: {
                // No byte below 0x30 is ever part of a longer character, so
                // text cut after one (a comma, a line end) decodes on its own.
                std::size_t cut = raw.size();
                if (!end)
                    while (cut > 0 && static_cast<unsigned char>(raw[cut - 1]) >= 0x30) --cut;
                if (cut == 0) cut = raw.size();
                std::size_t bad = 0;
                std::optional<std::string> part = decode_codepage(raw.substr(0, cut), 54936, &bad);
                if (!part && !end && cut == raw.size() && raw.size() - bad < 4) {
                    cut = bad;
                    part = decode_codepage(raw.substr(0, cut), 54936, &bad);
                }
                if (!part) fail("GBK", bad);
                if (text.empty()) text = std::move(*part);
                else text.append(*part);
                return cut;
            }
            case Encoding::Utf16Le:
            case Encoding::Utf16Be: {
                const bool big = encoding_ == Encoding::Utf16Be;
                // At the file's end an odd byte is refused; before it, a unit
                // or a surrogate pair cut by the window waits for the next.
                std::size_t cut = end ? raw.size() : raw.size() & ~std::size_t{1};
                if (!end && cut >= 2) {
                    const auto* u = reinterpret_cast<const unsigned char*>(raw.data()) + cut - 2;
                    const unsigned unit = big ? u[0] << 8 | u[1] : u[0] | u[1] << 8;
                    if (unit >= 0xD800 && unit <= 0xDBFF) cut -= 2;
                }
                text += decode_utf16(raw.substr(0, cut), big, file_.path());
                return cut;
            }
        }
        return 0;
    }

    [[noreturn]] void fail(const char* encoding, std::size_t bad) {
        throw undecodable(file_.path(), line_in_file(file_, mark_, offset_ + bad), encoding);
    }

    void hand_over(bool end) {
        const std::size_t rows = table_.row_count();
        if (rows == 0 || (!end && handed_ == 0 && rows < bounds_.first_batch)) return;
        batch_(table_, handed_);
        handed_ += rows;
        if (end) return;  // nothing more comes: the last batch stays, for take()
        parser_.drop_records();
    }

    InputFile file_;
    const CsvBounds& bounds_;
    const CsvBatch& batch_;
    CsvTable table_;
    CsvParser<','> parser_;
    const std::size_t max_rows_;
    Encoding encoding_ = Encoding::Gb18030;
    std::size_t mark_ = 0;
    std::size_t offset_ = 0;  // of the window's first byte after the mark
    std::size_t handed_ = 0;  // records handed over
};

void read_csv_batches(const std::string& path, const ReadLimits& limits, const CsvBounds& bounds,
                      const CsvBatch& batch) {
    CsvBatches(path, limits, bounds, batch).run();
}

CsvTable read_csv_table(const std::string& path, const ReadLimits& limits) {
    CsvBounds bounds;
    bounds.first_batch = std::numeric_limits<std::size_t>::max();  // one batch, at the end
    const CsvBatch none = [](const CsvTable&, std::size_t) {};
    CsvBatches reader(path, limits, bounds, none);
    reader.run();
    return reader.take();  // not copied: the file's text and fields may be large
}

Rows read_csv(const std::string& path) { return read_csv_table(path).to_rows(); }

}  // namespace formats
