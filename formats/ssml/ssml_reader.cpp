#include "formats/ssml/ssml_reader.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "formats/file_io.h"
#include "formats/ssml/ssml_value.h"

namespace formats {

namespace {

// Rows are gathered from the parser's element events rather than from a
// document tree: the events follow the same lenient structure (auto-closed
// elements end where the tree would end them), and building and freeing a
// node per tag costs most of a merge's time.

enum class Kind : std::uint8_t { Other, Row, Cell, Data };

// Element names come folded to lower case with any prefix: <ss:Data> is
// "ss:data". Like libxml2's own tree, which keeps the part after the first
// colon as the name, we read it as "data".
Kind kind_of(const xmlChar* name) {
    std::string_view n = reinterpret_cast<const char*>(name);
    if (const auto colon = n.find(':'); colon != std::string_view::npos && colon > 0 && colon + 1 < n.size())
        n.remove_prefix(colon + 1);
    if (n == "row") return Kind::Row;
    if (n == "cell") return Kind::Cell;
    if (n == "data") return Kind::Data;
    return Kind::Other;
}

const char* attribute(const xmlChar** attrs, const char* name) {
    for (; attrs && attrs[0]; attrs += 2)
        if (std::strcmp(reinterpret_cast<const char*>(attrs[0]), name) == 0)
            return attrs[1] ? reinterpret_cast<const char*>(attrs[1]) : "";
    return nullptr;
}

// A whole number of at least 1 (saturating far past any column), or nullopt
// for anything else, so that a malformed attribute is ignored.
std::optional<std::size_t> positive_number(const char* text) {
    if (!text) return std::nullopt;
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    constexpr std::size_t kFarOut = std::size_t{1} << 40;
    std::size_t v = 0;
    const auto ec = std::from_chars(s.data(), s.data() + s.size(), v).ec;
    if (ec == std::errc::result_out_of_range || v > kFarOut) return kFarOut;
    if (v == 0) return std::nullopt;
    return v;
}

constexpr std::size_t kNoRow = SIZE_MAX;

class RowCollector {
public:
    RowCollector(const std::string& source, xmlParserCtxtPtr ctxt) : source_(source), ctxt_(ctxt) {}

    void start(const xmlChar* name, const xmlChar** attrs) {
        Frame frame{kind_of(name)};
        // A cell or row inside a data element (broken markup) is read on its
        // own, so its text is no part of the enclosing value.
        if (frame.kind != Kind::Other && frame.kind != Kind::Data && !data_.empty()) {
            ++data_.back().hidden;
            frame.hides = data_.size() - 1;
        }
        switch (frame.kind) {
            case Kind::Row:
                rows_.emplace_back();
                // Rows of one table are mostly alike in width.
                if (rows_.size() > 1) rows_.back().reserve(rows_[rows_.size() - 2].size());
                open_rows_.push_back({rows_.size() - 1, 0});
                break;
            case Kind::Cell: open_cell(attrs); break;
            case Kind::Data: frame.captured = open_data(attrs); break;
            case Kind::Other: break;
        }
        frames_.push_back(frame);
    }

    void end() {
        if (frames_.empty()) return;
        const Frame frame = frames_.back();
        frames_.pop_back();
        if (frame.hides != kNone) --data_[frame.hides].hidden;
        switch (frame.kind) {
            case Kind::Row: open_rows_.pop_back(); break;
            case Kind::Cell: cells_.pop_back(); break;
            case Kind::Data:
                if (frame.captured) close_data();
                break;
            case Kind::Other: break;
        }
    }

    void text(const xmlChar* chars, int len) {
        if (!data_.empty() && data_.back().hidden == 0 && len > 0)
            data_.back().text.append(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(len));
    }

    void fail(std::string message) {
        if (!failure_) failure_ = std::move(message);
        xmlStopParser(ctxt_);
    }

    Rows take_rows() {
        if (failure_) throw std::runtime_error(*failure_);
        return std::move(rows_);
    }

private:
    static constexpr std::size_t kNone = SIZE_MAX;

    struct Frame {
        Kind kind;
        bool captured = false;    // a data element whose text is its cell's value
        std::size_t hides = kNone;  // the open data whose text this element keeps out
    };
    struct OpenRow {
        std::size_t row;
        std::size_t next_column;
    };
    struct OpenCell {
        std::size_t row;  // kNoRow for a cell outside any row
        std::size_t column;
        bool has_data;
    };
    struct OpenData {
        std::size_t cell;  // index into cells_
        std::string type;
        std::string text;
        int hidden = 0;
    };

    // A cell takes the next column of its (innermost) row, or the one its
    // ss:Index names, and a merged cell covers the columns it spans.
    void open_cell(const xmlChar** attrs) {
        if (open_rows_.empty()) {
            cells_.push_back({kNoRow, 0, false});
            return;
        }
        OpenRow& row = open_rows_.back();
        if (const auto index = positive_number(attribute(attrs, "ss:index"))) row.next_column = *index - 1;
        const std::size_t column = row.next_column;
        const std::size_t span = std::min(positive_number(attribute(attrs, "ss:mergeacross")).value_or(0), kSsmlMaxColumns);
        row.next_column = std::min(column + 1 + span, kSsmlMaxColumns + 1);
        cells_.push_back({row.row, column, false});
    }

    // Only the first data element directly inside a cell holds its value;
    // others (a comment's, a second one) are no value of their own.
    bool open_data(const xmlChar** attrs) {
        if (frames_.empty() || frames_.back().kind != Kind::Cell) return false;
        OpenCell& cell = cells_.back();
        if (cell.row == kNoRow || cell.has_data) return false;
        cell.has_data = true;
        const char* type = attribute(attrs, "ss:type");
        data_.push_back({cells_.size() - 1, type ? type : "", {}, 0});
        return true;
    }

    void close_data() {
        OpenData data = std::move(data_.back());
        data_.pop_back();
        const OpenCell& cell = cells_[data.cell];
        if (cell.column >= kSsmlMaxColumns) {
            fail(quoted_name(source_) + "的第 " + std::to_string(cell.row + 1) + " 行有单元格位于第 " +
                 std::to_string(cell.column + 1) + " 列，超过了表格最多 " + std::to_string(kSsmlMaxColumns) +
                 " 列的上限");
            return;
        }
        Row& row = rows_[cell.row];
        if (row.size() <= cell.column) {
            cell_count_ += cell.column + 1 - row.size();
            if (cell_count_ > kSsmlMaxCells) {
                fail(quoted_name(source_) + "的单元格超过 " + std::to_string(kSsmlMaxCells) + " 个，太大了，无法读取");
                return;
            }
            row.resize(cell.column + 1);
        }
        row[cell.column] = ssml_cell_value(data.type, std::move(data.text));
    }

    const std::string& source_;
    xmlParserCtxtPtr ctxt_;
    Rows rows_;
    std::vector<Frame> frames_;
    std::vector<OpenRow> open_rows_;
    std::vector<OpenCell> cells_;
    std::vector<OpenData> data_;
    std::size_t cell_count_ = 0;
    std::optional<std::string> failure_;
};

// The parser is C: nothing may unwind through it, so a failure inside an
// event stops the parse and is thrown once the parser has returned.
template <typename F>
void guarded(void* ctx, F&& f) {
    auto* collector = static_cast<RowCollector*>(ctx);
    try {
        f(*collector);
    } catch (const std::exception& e) {
        collector->fail(e.what());
    }
}

void on_start(void* ctx, const xmlChar* name, const xmlChar** attrs) {
    guarded(ctx, [&](RowCollector& c) { c.start(name, attrs); });
}
void on_end(void* ctx, const xmlChar*) {
    guarded(ctx, [](RowCollector& c) { c.end(); });
}
void on_text(void* ctx, const xmlChar* chars, int len) {
    guarded(ctx, [&](RowCollector& c) { c.text(chars, len); });
}

struct CtxtFree {
    void operator()(htmlParserCtxt* ctxt) const {
        if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
        htmlFreeParserCtxt(ctxt);
    }
};

}  // namespace

Rows read_ssml_rows(std::string_view utf8_text, const std::string& source_path) {
    // A byte-order mark would become stray text that the HTML parser wraps in
    // an implied paragraph; it carries nothing, so it goes.
    if (utf8_text.starts_with("\xEF\xBB\xBF")) utf8_text.remove_prefix(3);
    if (utf8_text.empty()) return {};
    if (utf8_text.size() > INT_MAX) throw std::runtime_error("文件" + quoted_name(source_path) + "太大，无法读取");

    const std::unique_ptr<htmlParserCtxt, CtxtFree> ctxt(
        htmlCreateMemoryParserCtxt(utf8_text.data(), static_cast<int>(utf8_text.size())));
    if (!ctxt || !ctxt->sax || !ctxt->input) throw std::runtime_error("内存不足，无法读取" + quoted_name(source_path));
    RowCollector collector(source_path, ctxt.get());
    std::memset(ctxt->sax, 0, sizeof(*ctxt->sax));
    ctxt->sax->initialized = 1;
    ctxt->sax->startElement = on_start;
    ctxt->sax->endElement = on_end;
    ctxt->sax->characters = on_text;
    ctxt->sax->cdataBlock = on_text;
    ctxt->sax->ignorableWhitespace = on_text;
    ctxt->userData = &collector;
    htmlCtxtUseOptions(ctxt.get(), HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                       HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
    // The text is UTF-8 already, so it is parsed in place without a decoder
    // (which would copy it chunk by chunk), and a charset named inside the
    // document must not switch the decoding.
    xmlSwitchEncoding(ctxt.get(), XML_CHAR_ENCODING_UTF8);
    if (ctxt->input->encoding) xmlFree(const_cast<xmlChar*>(ctxt->input->encoding));
    ctxt->input->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    htmlParseDocument(ctxt.get());
    return collector.take_rows();
}

}  // namespace formats
