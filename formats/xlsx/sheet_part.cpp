#include "formats/xlsx/sheet_part.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "formats/number_text.h"
#include "formats/xlsx/ooxml_text.h"
#include "formats/xlsx/xml_scanner.h"

namespace formats::xlsx {

namespace {

constexpr long kMaxRows = 1048576;
constexpr long kMaxColumns = 16384;
// Excel's 1904 system counts from 1904-01-01 = 0, which is 1462 in the 1900 system.
constexpr double k1904Offset = 1462;

using Token = XmlScanner::Token;

// Out of line, so that the per-cell functions that may throw stay small enough to inline.
[[noreturn]] [[gnu::cold]] void too_many_rows() { throw SheetError("有超出 Excel 范围的行（最多 1048576 行）"); }
[[noreturn]] [[gnu::cold]] void too_many_columns() { throw SheetError("有超出 Excel 范围的列（最多 16384 列）"); }

// A non-negative decimal index (row numbers, style and string indexes); ten
// digits at most, which is past every range checked later and cannot overflow.
std::optional<long> parse_index(std::string_view s) {
    if (s.empty() || s.size() > 10) return std::nullopt;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "BC12" -> row 11, column 54 (both from 0). Letters alone give a column
// only; nullopt for text that is no reference at all.
struct CellRef {
    long row = -1;  // -1: the reference gives no row
    long column = 0;
};
std::optional<CellRef> parse_ref(std::string_view s) {
    std::size_t i = 0;
    long column = 0;
    while (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) {
        column = column * 26 + ((s[i] | 0x20) - 'a' + 1);
        if (column > kMaxColumns) too_many_columns();
        ++i;
    }
    if (i == 0) return std::nullopt;
    CellRef ref;
    ref.column = column - 1;
    if (i == s.size()) return ref;
    const auto row = parse_index(s.substr(i));
    if (!row || *row < 1) return std::nullopt;
    if (*row > kMaxRows) too_many_rows();
    ref.row = *row - 1;
    return ref;
}

// The t attribute of a cell. Unknown values read as numbers, the default.
enum class CellType { Number, SharedString, FormulaString, InlineString, Boolean, Error, IsoDate };

CellType cell_type(std::string_view t) {
    if (t == "s") return CellType::SharedString;
    if (t == "str") return CellType::FormulaString;
    if (t == "inlineStr") return CellType::InlineString;
    if (t == "b") return CellType::Boolean;
    if (t == "e") return CellType::Error;
    if (t == "d") return CellType::IsoDate;
    return CellType::Number;
}

// The bytes a cell with long attribute values may take; a cell that
// runs past them, or past the end of the window, goes the general way.
constexpr std::size_t kUsualCellLookahead = 1024;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Attribute names as programs write them ("spans", "x14ac:dyDescent").
bool is_usual_name_char(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == ':' || c == '_' || c == '-' || c == '.'; }

// The first `c` in `text` from `from` on, or npos. The values and cell
// texts searched are mostly a few bytes long, where a call to memchr costs
// more than the search; sixteen bytes are compared at once where SSE2 is
// there (every x86-64 processor).
std::size_t find_byte(std::string_view text, std::size_t from, char c) {
    std::size_t i = from;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(c);
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; i < text.size(); ++i)
        if (text[i] == c) return i;
    return std::string_view::npos;
}

template <typename Word>
bool same_bytes(const char* a, const char* b) {
    Word x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}

template <std::size_t N>
bool starts_with(std::string_view text, const char (&literal)[N]) {
    constexpr std::size_t n = N - 1;
    if (text.size() < n) return false;
    // Four to sixteen bytes as two overlapping loads of four or eight: GCC
    // calls memcmp for some of these lengths, and for the rest too once much
    // is inlined into the caller.
    if constexpr (n >= 8 && n <= 16) {
        return same_bytes<std::uint64_t>(text.data(), literal) &&
               same_bytes<std::uint64_t>(text.data() + n - 8, literal + n - 8);
    } else if constexpr (n >= 4) {
        return same_bytes<std::uint32_t>(text.data(), literal) &&
               same_bytes<std::uint32_t>(text.data() + n - 4, literal + n - 4);
    } else {
        return std::memcmp(text.data(), literal, n) == 0;
    }
}

// `text` opens with `open`, then holds text without markup up to `close`:
// sets `raw` to that text.
template <std::size_t N, std::size_t M>
[[gnu::always_inline]] inline bool content_between(std::string_view text, const char (&open)[N], const char (&close)[M],
                                                   std::string_view& raw) {
    if (!starts_with(text, open)) return false;
    const std::size_t end = find_byte(text, N - 1, '<');
    if (end == std::string_view::npos) return false;
    if (!starts_with(text.substr(end), close)) return false;
    raw = text.substr(N - 1, end - (N - 1));
    return true;
}

// References and carriage returns are the only things decoding changes.
bool needs_xml_decoding(std::string_view raw) {
    for (char c : raw)
        if (c == '&' || c == '\r') return true;
    return false;
}

class SheetBuilder {
public:
    SheetBuilder(const SheetContext& c, CellSink& sink) : context_(c), sink_(sink) {}

    // Each way compiled on its own: testing the choice at every element cost
    // the reader benchmark 0.2% more instructions.
    void parse(XmlScanner& scanner) {
        if (context_.usual_shapes) parse<true>(scanner);
        else parse<false>(scanner);
    }

private:
    template <bool kUsualShapes>
    void parse(XmlScanner& scanner) {
        bool in_data = false;
        for (;;) {
            if (kUsualShapes && in_data && read_usual_markup(scanner)) continue;
            const auto token = scanner.next();
            if (token == Token::End) break;
            if (token == Token::Close && in_data && scanner.name() == "sheetData") break;
            if (token != Token::Open) continue;
            const auto name = scanner.name();
            if (!in_data) {
                in_data = name == "sheetData";
            } else if (name == "row") {
                start_row(scanner.raw_attribute("r"));
            } else if (name == "c") {
                read_cell<kUsualShapes>(scanner);
            }
        }
    }

    void start_row(std::optional<std::string_view> r) {
        const auto index = r ? parse_index(trim_xml_space(*r)) : std::nullopt;
        if (index && *index > kMaxRows) too_many_rows();
        row_ = index && *index >= 1 ? *index - 1 : row_ + 1;
        if (row_ >= kMaxRows) too_many_rows();
        next_column_ = 0;
    }

    struct CellHead {
        long row = 0;
        long column = 0;
        CellType type = CellType::Number;
        DateStyle date_style;
        std::string_view format_code;  // empty unless kept for the sink
    };

    // Where the cell goes and how to read its value, from its attributes as
    // for_each_attribute(f) hands them over (local name, raw value), in order.
    template <typename ForEachAttribute>
    CellHead cell_head(ForEachAttribute&& for_each_attribute) {
        CellHead head;
        head.row = row_ < 0 ? 0 : row_;
        head.column = next_column_;
        std::optional<std::string_view> style;
        for_each_attribute([&](std::string_view name, std::string_view value) {
            if (name.size() != 1) return;
            if (name[0] == 'r') {
                if (const auto ref = parse_ref(trim_xml_space(value))) {
                    head.column = ref->column;
                    if (ref->row >= 0) head.row = ref->row;
                }
            } else if (name[0] == 't') {
                head.type = cell_type(value);
            } else if (name[0] == 's') {
                style = value;
            }
        });
        if (head.column >= kMaxColumns) too_many_columns();
        next_column_ = head.column + 1;

        if (style) {
            const auto index = parse_index(trim_xml_space(*style));
            const auto* styles = context_.date_styles;
            if (index && styles && *index >= 0 && static_cast<std::size_t>(*index) < styles->size())
                head.date_style = (*styles)[static_cast<std::size_t>(*index)];
            const auto* codes = context_.format_codes;
            if (index && codes && *index >= 0 && static_cast<std::size_t>(*index) < codes->size())
                head.format_code = (*codes)[static_cast<std::size_t>(*index)];
        }
        return head;
    }

    template <bool kUsualShapes>
    void read_cell(XmlScanner& scanner) {
        const CellHead head = cell_head([&](auto&& f) { scanner.for_each_attribute(f); });
        read_cell_content<kUsualShapes>(scanner);
        finish_cell(head);
    }

    // Nearly every cell a program writes has one of a few shapes, with each
    // attribute written as name="value" after one space:
    //   <c .../>   <c ...></c>   <c ...><v>TEXT</v></c>   <c ...><is><t>TEXT</t></is></c>
    // Matching these and the row tags straight from the input spares the
    // token-by-token walk, which takes most of the reading time. Anything else
    // (other spacing, quotes or prefixes, a tag cut by the window's end)
    // returns false with nothing consumed, and the general path reads it.
    bool read_usual_markup(XmlScanner& scanner) {
        const std::string_view in = scanner.peek(kUsualCellLookahead);
        if (in.size() < 3 || in[0] != '<') return false;
        if (in[1] == 'c') return read_usual_cell(scanner, in);
        if (starts_with(in, "</row>")) {
            scanner.skip(6);
            return true;
        }
        return in[1] == 'r' && read_usual_row(scanner, in);
    }

    // Steps over the blanks before the next attribute of a tag written the
    // usual way, or stops at the tag's end. Anything else is malformed.
    enum class Step { Attribute, TagEnd, Malformed };
    static Step to_next_attribute(std::string_view in, std::size_t& i) {
        if (i >= in.size()) return Step::Malformed;
        if (in[i] == '>' || in[i] == '/') return Step::TagEnd;
        if (in[i] != ' ') return Step::Malformed;
        while (i < in.size() && in[i] == ' ') ++i;
        if (i >= in.size()) return Step::Malformed;
        if (in[i] == '>' || in[i] == '/') return Step::TagEnd;
        return Step::Attribute;
    }

    // <row ...> and <row .../>, attributes written name="value" after one
    // space. Only r counts, matched by its local name as the general path does.
    bool read_usual_row(XmlScanner& scanner, std::string_view in) {
        if (!starts_with(in, "<row")) return false;
        std::optional<std::string_view> r;
        std::size_t i = 4;
        for (;;) {
            const Step step = to_next_attribute(in, i);
            if (step == Step::Malformed) return false;
            if (step == Step::TagEnd) break;
            const std::size_t name_start = i;
            std::size_t local_start = i;
            for (; i < in.size() && is_usual_name_char(in[i]); ++i)
                if (in[i] == ':' && local_start == name_start) local_start = i + 1;
            if (i == name_start || i + 1 >= in.size() || in[i] != '=' || in[i + 1] != '"') return false;
            const std::string_view local = in.substr(local_start, i - local_start);
            const bool declaration = local_start != name_start && in.substr(name_start, local_start - name_start) == "xmlns:";
            const std::size_t value_start = i + 2;
            i = find_byte(in, value_start, '"');
            if (i == std::string_view::npos) return false;
            if (!r && local == "r" && !declaration) r = in.substr(value_start, i - value_start);
            ++i;
        }
        const bool empty = in[i] == '/';
        if (empty && (i + 1 >= in.size() || in[i + 1] != '>')) return false;
        scanner.skip(i + (empty ? 2 : 1));
        start_row(r);
        return true;
    }

    bool read_usual_cell(XmlScanner& scanner, std::string_view in) {
        // Attributes are kept until the tag is known to be well-formed, so
        // that a malformed one fails as XML before any value is judged.
        // Plain members, left uninitialized: zeroing the array for every
        // cell cost more than reading the attributes.
        struct Attribute {
            const char* value;
            std::size_t size;
            char name;
        };
        Attribute attributes[4];
        std::size_t count = 0;
        std::size_t i = 2;
        for (;;) {
            // ` r="`, ` s="`, ` t="`: the attributes a cell nearly always has,
            // told at once (the compiler joins these into one four-byte compare).
            if (i + 4 <= in.size()) {
                if (in[i] == ' ' && in[i + 2] == '=' && in[i + 3] == '"' && is_ascii_letter(in[i + 1])) {
                    const std::size_t value_start = i + 4;
                    const std::size_t end = find_byte(in, value_start, '"');
                    if (end == std::string_view::npos || count == std::size(attributes)) return false;
                    attributes[count++] = {in.data() + value_start, end - value_start, in[i + 1]};
                    i = end + 1;
                    continue;
                }
            }
            const Step step = to_next_attribute(in, i);
            if (step == Step::Malformed) return false;
            if (step == Step::TagEnd) break;
            const std::size_t name_start = i;
            while (i < in.size() && is_ascii_letter(in[i])) ++i;
            if (i == name_start || i + 1 >= in.size() || in[i] != '=' || in[i + 1] != '"') return false;
            const std::string_view name = in.substr(name_start, i - name_start);
            const std::size_t value_start = i + 2;
            i = find_byte(in, value_start, '"');
            if (i == std::string_view::npos) return false;
            if (name.size() == 1) {  // longer names (cm, vm, ph, xmlns) mean nothing to a value
                if (count == std::size(attributes)) return false;
                attributes[count++] = {in.data() + value_start, i - value_start, name[0]};
            }
            ++i;
        }
        const bool empty = in[i] == '/';
        if (empty && (i + 1 >= in.size() || in[i + 1] != '>')) return false;
        i += empty ? 2 : 1;

        const CellHead head = cell_head([&](auto&& f) {
            for (std::size_t k = 0; k < count; ++k)
                f(std::string_view(&attributes[k].name, 1), std::string_view(attributes[k].value, attributes[k].size));
        });
        clear_content();
        if (empty) {
            scanner.skip(i);
        } else if (starts_with(in.substr(i), "</c>")) {
            scanner.skip(i + 4);
        } else if (!read_usual_content(scanner, in, i)) {
            scanner.skip(i);
            read_cell_content<true>(scanner);
        }
        finish_cell(head);
        return true;
    }

    // A cell's content as <v>TEXT</v></c> or <is><t>TEXT</t></is></c>, where
    // `in` (from peek()) holds it from `at` on: takes the text, consumes up to
    // the cell's end and returns true; else consumes nothing. Forced inline,
    // as content_between is: left to GCC, both became calls on every cell
    // (1.5% more instructions over the reader benchmark).
    [[gnu::always_inline]] bool read_usual_content(XmlScanner& scanner, std::string_view in, std::size_t at) {
        const std::string_view rest = in.substr(at);
        std::string_view raw;
        const auto through = [&](std::size_t close_size) {
            return static_cast<std::size_t>(raw.data() + raw.size() - in.data()) + close_size;
        };
        if (content_between(rest, "<v>", "</v></c>", raw)) {
            scanner.skip(through(8));
            set_value(raw);
            return true;
        }
        if (content_between(rest, "<is><t>", "</t></is></c>", raw)) {
            scanner.skip(through(13));
            set_inline(raw);
            return true;
        }
        return false;
    }

    // The value is built straight in its place in the row; a cell that
    // holds nothing takes no place.
    void finish_cell(const CellHead& head) {
        make_value(head.type, head.date_style,
                   [&](auto&& value) { put(head.row, head.column, std::move(value), head.format_code); });
    }

    // Gathers <v> and the inline string <is> of the current <c>, up to its </c>.
    template <bool kUsualShapes>
    void read_cell_content(XmlScanner& scanner) {
        clear_content();
        if (kUsualShapes && read_usual_content(scanner, scanner.peek(kUsualCellLookahead), 0)) return;
        enum class Into { None, Value, InlineText } into = Into::None;
        int depth = 0, phonetic_depth = 0;
        bool in_is = false;
        for (;;) {
            const auto token = scanner.next();
            if (token == Token::End) throw XmlError("unterminated cell");
            if (token == Token::Text) {
                if (into == Into::Value) scanner.append_text(value_);
                else if (into == Into::InlineText) piece_.add(scanner);
                continue;
            }
            const auto name = scanner.name();
            if (token == Token::Open) {
                ++depth;
                if (phonetic_depth > 0 || (in_is && name == "rPh")) {
                    ++phonetic_depth;
                } else if (depth == 1 && name == "v") {
                    into = Into::Value;
                    has_value_ = true;
                } else if (depth == 1 && name == "is") {
                    in_is = has_inline_ = true;
                } else if (in_is && name == "t") {
                    into = Into::InlineText;
                    piece_.start(scanner.raw_attribute("xml:space") == "preserve");
                }
                continue;
            }
            // Close
            if (depth == 0) return;  // </c>
            --depth;
            if (phonetic_depth > 0) {
                --phonetic_depth;
            } else if (into == Into::InlineText && name == "t") {
                inline_ += piece_.finish();
                into = Into::None;
            } else if (name == "v" || name == "is") {
                into = Into::None;
                in_is = in_is && name != "is";
            }
        }
    }

    void clear_content() {
        value_.clear();
        inline_.clear();
        value_is_raw_ = has_value_ = has_inline_ = inline_facts_known_ = false;
    }

    // <v> text: nearly always a number or an index with nothing to decode,
    // read where it stands instead of being copied.
    void set_value(std::string_view raw) {
        has_value_ = true;
        value_is_raw_ = !needs_xml_decoding(raw);
        if (value_is_raw_) raw_value_ = raw;
        else append_xml_text(raw, value_);
    }

    // Decoded into reused room and then copied, so that each cell's text
    // takes a block of its own size and room is never zero-filled first.
    void set_inline(std::string_view raw) {
        // Not preserved, so the written whitespace around the text goes.
        raw = trim_xml_space(raw);
        if (scratch_.size() < raw.size()) scratch_.resize(std::max(raw.size(), 2 * scratch_.size()));
        inline_facts_ = decode_xml_text(raw, scratch_.data());
        inline_.assign(scratch_.data(), inline_facts_.size);
        has_inline_ = inline_facts_known_ = true;
    }

    std::string_view value() const { return value_is_raw_ ? raw_value_ : std::string_view(value_); }

    // Calls emit(value) with the cell's value, or not at all for a cell that holds nothing.
    template <typename Emit>
    void make_value(CellType type, const DateStyle& date_style, Emit&& emit) {
        const std::string_view v = value();
        if (type == CellType::InlineString) {
            if (has_inline_) {
                // The facts gathered while decoding spare both passes over most text.
                if (!inline_facts_known_) decode_ooxml_escapes(inline_);
                else if (!inline_facts_.ascii_source || inline_facts_.underscore)
                    decode_ooxml_escapes(inline_, inline_facts_.ascii_source);
                return emit(std::move(inline_));
            }
            // Some writers put an inline string's text in <v>.
            if (has_value_ && !v.empty()) emit(text_value(std::string(v)));
            return;
        }
        // An empty <v/> holds nothing, whatever the type says.
        if (!has_value_ || v.empty()) return;
        if (type == CellType::SharedString) {
            const auto index = parse_index(trim_xml_space(v));
            const auto text = index && *index >= 0 && context_.shared_strings
                                  ? context_.shared_strings->at(static_cast<std::size_t>(*index))
                                  : std::nullopt;
            if (!text) throw SheetError("有单元格引用了不存在的共享字符串");
            return emit(*text);
        }
        if (type == CellType::FormulaString) return emit(text_value(std::string(v)));
        if (type == CellType::Boolean) {
            const auto b = trim_xml_space(v);
            return emit(b == "1" || b == "true" || b == "TRUE");
        }
        if (type == CellType::Error) {
            ErrorCode code;
            if (error_from_text(trim_xml_space(v), code)) return emit(CellError{code});
            return emit(text_value(std::string(v)));  // an error newer than the cell type knows, kept as its text
        }
        if (type == CellType::IsoDate) {
            auto date = iso8601_to_serial(v);
            if (!date) return emit(text_value(std::string(v)));
            if (const auto kind = date_style.kind_for(date->serial)) date->kind = *kind;
            return emit(*date);
        }
        const auto number = parse_decimal(v);
        if (!number) return emit(text_value(std::string(v)));
        if (const auto kind = date_style.kind_for(*number))
            return emit(DateTime{*number + (context_.date1904 ? k1904Offset : 0), *kind});
        emit(*number);
    }

    static std::string text_value(std::string&& text) {
        decode_ooxml_escapes(text);
        return std::move(text);
    }

    // `value` is one of the types a Cell holds, or a view of shared text.
    template <typename T>
    void put(long row, long column, T&& value, std::string_view format_code) {
        const auto r = static_cast<std::size_t>(row);
        const auto c = static_cast<std::size_t>(column);
        if (r >= context_.max_rows) throw RowLimitReached(context_.max_rows);
        // The budget counts the room rows of cells would take, padding included.
        if (widths_.size() <= r) widths_.resize(r + 1);
        if (c >= widths_[r]) {
            grid_cells_ += c + 1 - widths_[r];
            widths_[r] = static_cast<std::uint16_t>(c + 1);
            if (grid_cells_ > context_.max_cells)
                throw SheetError("超过 " + std::to_string(context_.max_cells) + " 个单元格，太大了");
        }
        using V = std::decay_t<T>;
        if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>) {
            text_bytes_ += value.size();
            if (text_bytes_ > kMaxSheetTextBytes)
                throw SheetError("的文字超过 " + std::to_string(kMaxSheetTextBytes >> 20) + " MB，太大了");
        }
        if constexpr (std::is_same_v<V, double> || std::is_same_v<V, DateTime>)
            if (!format_code.empty())
                return sink_.formatted(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), Cell(value),
                                       format_code);
        if constexpr (std::is_same_v<V, std::string_view>)
            sink_.text(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), value);
        else
            sink_.cell(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), Cell(std::forward<T>(value)));
    }

    const SheetContext& context_;
    CellSink& sink_;
    std::vector<std::uint16_t> widths_;  // of each row so far, for the budget
    long row_ = -1;
    long next_column_ = 0;
    std::size_t grid_cells_ = 0;
    std::size_t text_bytes_ = 0;
    std::string value_, inline_;
    std::string_view raw_value_;  // the <v> text where it stands, when value_is_raw_
    TextRun piece_;
    std::string scratch_;
    DecodedText inline_facts_;  // of inline_, when inline_facts_known_ (filled by set_inline)
    bool value_is_raw_ = false, has_value_ = false, has_inline_ = false, inline_facts_known_ = false;
};

}  // namespace

Rows parse_sheet(std::string_view xml, const SheetContext& context) {
    XmlScanner scanner(xml);
    return parse_sheet(scanner, context);
}

Rows parse_sheet(XmlScanner& scanner, const SheetContext& context) {
    RowsCollector rows;
    parse_sheet(scanner, context, rows);
    return rows.take();
}

void parse_sheet(XmlScanner& scanner, const SheetContext& context, CellSink& sink) {
    SheetBuilder(context, sink).parse(scanner);
}

}  // namespace formats::xlsx
