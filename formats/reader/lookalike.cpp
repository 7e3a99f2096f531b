#include "formats/reader/lookalike.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "formats/csv_reader.h"
#include "formats/file_io.h"
#include "formats/html/html_table.h"
#include "formats/ssml/doctype.h"
#include "formats/ssml/ssml_reader.h"
#include "formats/text_decode.h"

namespace formats {

namespace {

// How far into a document a charset declaration is looked for: exports put
// theirs in the head, though sometimes behind a long style sheet.
constexpr std::size_t kDeclarationWindow = 64 * 1024;
// How much of a file must be free of control characters to count as text.
constexpr std::size_t kTextWindow = 4096;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':' || c == '.';
}

bool equals_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::size_t find_nocase(std::string_view hay, std::string_view needle, std::size_t from = 0) {
    if (from > hay.size()) return std::string_view::npos;
    const auto it = std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(), needle.begin(),
                                needle.end(), [](char a, char b) { return lower(a) == lower(b); });
    return it == hay.end() ? std::string_view::npos : static_cast<std::size_t>(it - hay.begin());
}

std::string_view skip_spaces(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    return s;
}

// The name of the first element, past declarations, processing instructions
// and comments; empty when the markup has none. A document type declaration
// with an internal subset holds '>' of its own, and names the root element
// even when it never ends.
std::string_view first_element(std::string_view s) {
    if (const auto doctype = ssml::doctype_at_head(s)) {
        if (doctype->end == std::string_view::npos) return doctype->root;
        s.remove_prefix(doctype->end);
    }
    for (;;) {
        s = skip_spaces(s);
        if (!s.starts_with('<')) return {};
        std::string_view close = ">";
        if (s.starts_with("<?")) close = "?>";
        else if (s.starts_with("<!--")) close = "-->";
        else if (!s.starts_with("<!")) break;
        const auto end = s.find(close);
        if (end == std::string_view::npos) return {};
        s.remove_prefix(end + close.size());
    }
    s.remove_prefix(1);
    std::size_t n = 0;
    while (n < s.size() && is_name_char(s[n])) ++n;
    return s.substr(0, n);
}

bool names_workbook(std::string_view element) {
    if (const auto colon = element.rfind(':'); colon != std::string_view::npos) element.remove_prefix(colon + 1);
    return equals_nocase(element, "workbook");
}

bool has_table_tag(std::string_view s) {
    for (auto at = find_nocase(s, "<table"); at != std::string_view::npos; at = find_nocase(s, "<table", at + 1)) {
        const std::size_t after = at + 6;
        if (after == s.size() || is_space(s[after]) || s[after] == '>' || s[after] == '/') return true;
    }
    return false;
}

// The code page a charset name stands for, as browsers take the names: the
// GB family all as GB18030, which holds the others whole; Latin-1 and ASCII
// as Windows-1252. 0 for a name not known here, or one (UTF-16 without a
// byte-order mark) that the bytes cannot be in.
int codepage_of(std::string_view name) {
    const auto is = [&](std::initializer_list<std::string_view> names) {
        return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equals_nocase(name, n); });
    };
    if (is({"utf-8", "utf8"})) return 65001;
    if (is({"gbk", "gb2312", "gb18030", "x-gbk", "cp936", "windows-936", "euc-cn", "csgb2312", "chinese"}))
        return 54936;
    if (is({"big5", "big5-hkscs", "x-x-big5", "cn-big5", "cp950"})) return 950;
    if (is({"shift_jis", "shift-jis", "sjis", "x-sjis", "windows-31j", "cp932"})) return 932;
    if (is({"euc-kr", "ks_c_5601-1987", "windows-949", "cp949"})) return 949;
    if (is({"iso-8859-1", "latin1", "us-ascii", "ascii", "windows-1252", "cp1252"})) return 1252;
    if (name.size() == 12 && equals_nocase(name.substr(0, 8), "windows-") && name.substr(8, 3) == "125" &&
        name[11] >= '0' && name[11] <= '8')
        return 1250 + (name[11] - '0');
    return 0;
}

// The value after `key` ("charset", "encoding") and an '=' at `at`, quoted
// or not.
std::string_view value_after(std::string_view s, std::size_t at, std::size_t key_size) {
    s.remove_prefix(at + key_size);
    s = skip_spaces(s);
    if (!s.starts_with('=')) return {};
    s = skip_spaces(s.substr(1));
    if (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
    std::size_t n = 0;
    while (n < s.size() && is_name_char(s[n])) ++n;
    return s.substr(0, n);
}

// The charset a document declares: in an XML declaration, or in a <meta>
// tag (charset="..." or http-equiv content "text/html; charset=...").
int declared_codepage(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, kDeclarationWindow);
    const std::string_view start = skip_spaces(head);
    if (start.starts_with("<?xml")) {
        const std::string_view decl = start.substr(0, start.find("?>"));
        if (const auto at = find_nocase(decl, "encoding"); at != std::string_view::npos)
            if (const int cp = codepage_of(value_after(decl, at, 8))) return cp;
    }
    for (std::size_t meta = find_nocase(head, "<meta"); meta != std::string_view::npos;
         meta = find_nocase(head, "<meta", meta + 1)) {
        const std::string_view tag = head.substr(meta, head.find('>', meta) - meta);
        if (const auto at = find_nocase(tag, "charset"); at != std::string_view::npos)
            if (const int cp = codepage_of(value_after(tag, at, 7))) return cp;
    }
    return 0;
}

// Markup as UTF-8: the bytes themselves when they are that already (a large
// page most often is, and decoding it would only copy it), else their text
// decoded into `decoded`. A declaration that the bytes do not bear out (GBK
// bytes under a UTF-8 declaration happen) gives way to the rules for
// undeclared text.
std::string_view markup_utf8(std::string_view bytes, const std::string& path, std::string& decoded) {
    const bool marked = bytes.starts_with(kUtf8Bom) || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    const int declared = marked ? 0 : declared_codepage(bytes);
    const std::string_view body = without_utf8_bom(bytes);
    if ((declared == 0 || declared == 65001) && is_valid_utf8(body)) return body;
    if (declared != 0)
        if (auto text = decode_codepage(bytes, declared)) return decoded = std::move(*text);
    return decoded = decode_text_file(bytes, path);
}

bool looks_like_text(std::string_view s) {
    s = s.substr(0, kTextWindow);
    return std::none_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && c != '\t' && c != '\r' && c != '\n';
    });
}

// The separator of delimited text: of tab and comma, the one its first line
// that is not blank holds more of; 0 when that line holds neither.
char separator_of(std::string_view text) {
    std::string_view line;
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        line = text.substr(0, end);
        if (!skip_spaces(line).empty() || end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    const auto tabs = std::count(line.begin(), line.end(), '\t');
    const auto commas = std::count(line.begin(), line.end(), ',');
    if (tabs == 0 && commas == 0) return 0;
    return tabs > commas ? '\t' : ',';
}

// Records as text cells; an empty field stays an empty cell, as in the CSV merge.
Rows delimited_rows(std::string utf8, char separator, const std::string& path) {
    CsvTable table;
    try {
        table = parse_csv_table(std::move(utf8), {}, separator);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(quoted_name(path) + " " + e.what());
    }
    Rows rows(table.row_count());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto fields = table.row(r);
        rows[r].resize(fields.size());
        for (std::size_t c = 0; c < fields.size(); ++c)
            if (const std::string_view text = table.text(fields[c]); !text.empty()) rows[r][c] = std::string(text);
    }
    return rows;
}

// Each row to its last value, the sheet to its last row with one.
Rows trimmed(Rows rows) {
    for (Row& row : rows)
        while (!row.empty() && is_empty(row.back())) row.pop_back();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// What a look-alike holds: its kind and its sheets (one, unless all the
// worksheets of an XML Spreadsheet document are asked for).
struct Found {
    FileKind kind = FileKind::Text;
    std::vector<LookalikeSheet> sheets;
};

Found one_sheet(FileKind kind, Rows rows) {
    Found found{kind, {}};
    found.sheets.push_back({std::string(), SheetVisibility::Visible, std::move(rows)});
    return found;
}

// `text` is the document from its first '<'; `decoded` the whole of it as
// UTF-8 when that is known already.
std::optional<Found> read_markup(std::string_view bytes, std::string_view text, std::string& decoded,
                                 const std::string& path, bool all_worksheets) {
    const bool ssml = names_workbook(first_element(text));
    if (!ssml && !has_table_tag(text)) return std::nullopt;
    const std::string_view utf8 = decoded.empty() ? markup_utf8(bytes, path, decoded) : std::string_view(decoded);
    if (ssml && all_worksheets) {
        Found found{FileKind::XmlSpreadsheet, read_ssml_worksheets(utf8, path)};
        for (LookalikeSheet& sheet : found.sheets) sheet.rows = trimmed(std::move(sheet.rows));
        return found;
    }
    if (ssml) return one_sheet(FileKind::XmlSpreadsheet, trimmed(read_ssml_first_worksheet(utf8, path)));
    auto rows = read_html_table(utf8, path);
    if (!rows) return std::nullopt;
    return one_sheet(FileKind::Html, trimmed(std::move(*rows)));
}

std::optional<Found> read_lookalike_sheets(std::string_view bytes, const std::string& path, bool all_worksheets) {
    // Text saved as UTF-16 is looked at once decoded; other text is
    // ASCII-compatible (in UTF-8 and GB18030 alike no byte of a longer
    // sequence is ASCII), so its bytes show its shape as they are.
    std::string decoded;
    std::string_view text = bytes;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        decoded = decode_text_file(bytes, path);
        text = decoded;
    }
    const std::string_view body = skip_spaces(without_utf8_bom(text));
    if (body.starts_with('<')) return read_markup(bytes, body, decoded, path, all_worksheets);
    if (body.starts_with("%PDF") || !looks_like_text(body)) return std::nullopt;
    const char separator = separator_of(body);
    if (separator == 0) return std::nullopt;
    std::string utf8 = decoded.empty() ? decode_text_file(bytes, path) : std::move(decoded);
    return one_sheet(FileKind::Text, trimmed(delimited_rows(std::move(utf8), separator, path)));
}

}  // namespace

std::optional<Rows> read_lookalike(std::string_view bytes, const std::string& path, bool* untyped) {
    std::optional<Found> found = read_lookalike_sheets(bytes, path, false);
    if (!found) return std::nullopt;
    if (untyped) *untyped = found->kind != FileKind::XmlSpreadsheet;
    return std::move(found->sheets.front().rows);
}

std::optional<LookalikeBook> read_lookalike_book(std::string_view bytes, const std::string& path) {
    std::optional<Found> found = read_lookalike_sheets(bytes, path, true);
    if (!found) return std::nullopt;
    return LookalikeBook{found->kind, found->kind != FileKind::XmlSpreadsheet, std::move(found->sheets)};
}

}  // namespace formats
