#include "formats/xlsx/sheet_part.h"

#include <algorithm>
#include <string>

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
        if (column > kMaxColumns) throw SheetError("有超出 Excel 范围的列（最多 16384 列）");
        ++i;
    }
    if (i == 0) return std::nullopt;
    CellRef ref;
    ref.column = column - 1;
    if (i == s.size()) return ref;
    const auto row = parse_index(s.substr(i));
    if (!row || *row < 1) return std::nullopt;
    if (*row > kMaxRows) throw SheetError("有超出 Excel 范围的行（最多 1048576 行）");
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

class SheetBuilder {
public:
    explicit SheetBuilder(const SheetContext& c) : context_(c) {}

    void parse(XmlScanner& scanner) {
        bool in_data = false;
        for (auto token = scanner.next(); token != Token::End; token = scanner.next()) {
            if (token == Token::Close && in_data && scanner.name() == "sheetData") break;
            if (token != Token::Open) continue;
            const auto name = scanner.name();
            if (!in_data) {
                in_data = name == "sheetData";
            } else if (name == "row") {
                start_row(scanner);
            } else if (name == "c") {
                read_cell(scanner);
            }
        }
    }

    Rows take() { return std::move(rows_); }

private:
    void start_row(const XmlScanner& scanner) {
        const auto r = scanner.raw_attribute("r");
        const auto index = r ? parse_index(trim_xml_space(*r)) : std::nullopt;
        if (index && *index > kMaxRows) throw SheetError("有超出 Excel 范围的行（最多 1048576 行）");
        row_ = index && *index >= 1 ? *index - 1 : row_ + 1;
        if (row_ >= kMaxRows) throw SheetError("有超出 Excel 范围的行（最多 1048576 行）");
        next_column_ = 0;
    }

    void read_cell(XmlScanner& scanner) {
        long row = row_ < 0 ? 0 : row_;
        long column = next_column_;
        CellType type = CellType::Number;
        std::optional<std::string_view> style;
        // One pass over the attributes: this runs for every cell.
        scanner.for_each_attribute([&](std::string_view name, std::string_view value) {
            if (name.size() != 1) return;
            if (name[0] == 'r') {
                if (const auto ref = parse_ref(trim_xml_space(value))) {
                    column = ref->column;
                    if (ref->row >= 0) row = ref->row;
                }
            } else if (name[0] == 't') {
                type = cell_type(value);
            } else if (name[0] == 's') {
                style = value;
            }
        });
        if (column >= kMaxColumns) throw SheetError("有超出 Excel 范围的列（最多 16384 列）");
        next_column_ = column + 1;

        std::optional<DateKind> date_kind;
        if (style) {
            const auto index = parse_index(trim_xml_space(*style));
            const auto* styles = context_.date_styles;
            if (index && styles && *index >= 0 && static_cast<std::size_t>(*index) < styles->size())
                date_kind = (*styles)[static_cast<std::size_t>(*index)];
        }

        read_cell_content(scanner);
        Cell cell = make_value(type, date_kind);
        if (!is_empty(cell)) put(row, column, std::move(cell));
    }

    // Gathers <v> and the inline string <is> of the current <c>, up to its </c>.
    void read_cell_content(XmlScanner& scanner) {
        value_.clear();
        inline_.clear();
        has_value_ = has_inline_ = false;
        std::string_view raw;
        if (scanner.take_simple_content("<v>", "</v></c>", raw)) {
            append_xml_text(raw, value_);
            has_value_ = true;
            return;
        }
        if (scanner.take_simple_content("<is><t>", "</t></is></c>", raw)) {
            // Not preserved, so the written whitespace around the text goes.
            raw = trim_xml_space(raw);
            append_xml_text(raw, inline_);
            has_inline_ = true;
            return;
        }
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

    Cell make_value(CellType type, std::optional<DateKind> date_kind) {
        if (type == CellType::InlineString) {
            if (has_inline_) return text_value(std::move(inline_));
            // Some writers put an inline string's text in <v>.
            return has_value_ && !value_.empty() ? text_value(std::move(value_)) : Cell{};
        }
        // An empty <v/> holds nothing, whatever the type says.
        if (!has_value_ || value_.empty()) return {};
        if (type == CellType::SharedString) {
            const auto index = parse_index(trim_xml_space(value_));
            const auto text = index && *index >= 0 && context_.shared_strings
                                  ? context_.shared_strings->at(static_cast<std::size_t>(*index))
                                  : std::nullopt;
            if (!text) throw SheetError("有单元格引用了不存在的共享字符串");
            return std::string(*text);
        }
        if (type == CellType::FormulaString) return text_value(std::move(value_));
        if (type == CellType::Boolean) {
            const auto v = trim_xml_space(value_);
            return v == "1" || v == "true" || v == "TRUE";
        }
        if (type == CellType::Error) {
            ErrorCode code;
            if (error_from_text(trim_xml_space(value_), code)) return CellError{code};
            return text_value(std::move(value_));  // an error newer than the cell type knows, kept as its text
        }
        if (type == CellType::IsoDate) {
            auto date = iso8601_to_serial(value_);
            if (!date) return text_value(std::move(value_));
            if (date_kind) date->kind = *date_kind;
            return *date;
        }
        const auto number = parse_decimal(value_);
        if (!number) return text_value(std::move(value_));
        if (date_kind) return DateTime{*number + (context_.date1904 ? k1904Offset : 0), *date_kind};
        return *number;
    }

    static Cell text_value(std::string&& text) {
        decode_ooxml_escapes(text);
        return std::move(text);
    }

    void put(long row, long column, Cell&& cell) {
        const auto r = static_cast<std::size_t>(row);
        const auto c = static_cast<std::size_t>(column);
        if (rows_.size() <= r) rows_.resize(r + 1);
        Row& target = rows_[r];
        // The budget counts allocated room, not just used cells.
        const std::size_t room_before = target.capacity();
        // Rows of one sheet tend to be alike: start each at the last width seen.
        if (room_before == 0 && last_width_ > c) target.reserve(last_width_);
        if (target.size() <= c) target.resize(c + 1);
        grid_cells_ += target.capacity() - room_before;
        if (grid_cells_ > context_.max_cells)
            throw SheetError("超过 " + std::to_string(context_.max_cells) + " 个单元格，太大了");
        if (const auto* text = std::get_if<std::string>(&cell)) {
            text_bytes_ += text->size();
            if (text_bytes_ > kMaxSheetTextBytes)
                throw SheetError("的文字超过 " + std::to_string(kMaxSheetTextBytes >> 20) + " MB，太大了");
        }
        target[c] = std::move(cell);
        last_width_ = target.size();
    }

    const SheetContext& context_;
    Rows rows_;
    long row_ = -1;
    long next_column_ = 0;
    std::size_t grid_cells_ = 0;
    std::size_t text_bytes_ = 0;
    std::size_t last_width_ = 0;
    std::string value_, inline_;
    TextRun piece_;
    bool has_value_ = false, has_inline_ = false;
};

}  // namespace

Rows parse_sheet(std::string_view xml, const SheetContext& context) {
    XmlScanner scanner(xml);
    return parse_sheet(scanner, context);
}

Rows parse_sheet(XmlScanner& scanner, const SheetContext& context) {
    SheetBuilder builder(context);
    builder.parse(scanner);
    return builder.take();
}

}  // namespace formats::xlsx
