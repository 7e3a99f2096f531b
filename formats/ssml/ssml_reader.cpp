#include "formats/ssml/ssml_reader.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "formats/file_io.h"
#include "formats/ssml/ssml_value.h"

namespace formats {

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool is_element(const xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name));
}

// The node after `n` in document order within `root`'s subtree; `descend`
// false skips `n`'s own subtree. Iterative, so deep nesting costs no stack.
const xmlNode* next_node(const xmlNode* n, const xmlNode* root, bool descend) {
    if (descend && n->type == XML_ELEMENT_NODE && n->children) return n->children;
    for (; n != root; n = n->parent)
        if (n->next) return n->next;
    return nullptr;
}

const xmlNode* first_descendant(const xmlNode* root) {
    return root->type == XML_ELEMENT_NODE ? root->children : nullptr;
}

std::optional<std::string> attribute(const xmlNode* n, const char* name) {
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (!xmlStrEqual(a->name, reinterpret_cast<const xmlChar*>(name))) continue;
        const xmlNode* v = a->children;
        if (!v) return std::string();
        if (v->type == XML_TEXT_NODE && !v->next && v->content) return std::string(reinterpret_cast<const char*>(v->content));
        xmlChar* joined = xmlNodeListGetString(n->doc, v, 1);
        std::string out = joined ? reinterpret_cast<const char*>(joined) : "";
        xmlFree(joined);
        return out;
    }
    return std::nullopt;
}

// A whole number of at least 1 (saturating far past any column), or nullopt
// for anything else, so that a malformed attribute is ignored.
std::optional<std::size_t> positive_number(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view s = *text;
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

// The text inside a data element with entities decoded and inner markup
// (rich-text <b>, <font>, html:* tags) dropped. A cell or row nested inside
// (only in malformed markup) is read as a cell or row of its own, not as text.
std::string text_of(const xmlNode* data) {
    std::string out;
    for (const xmlNode* n = first_descendant(data); n;) {
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            out += reinterpret_cast<const char*>(n->content);
        const bool boundary = is_element(n, "cell") || is_element(n, "row");
        n = next_node(n, data, !boundary);
    }
    return out;
}

const xmlNode* data_child(const xmlNode* cell) {
    for (const xmlNode* c = cell->children; c; c = c->next)
        if (is_element(c, "data")) return c;
    return nullptr;
}

class RowReader {
public:
    RowReader(const std::string& source, std::size_t row_number) : source_(source), row_number_(row_number) {}

    Row read(const xmlNode* row) {
        for (const xmlNode* n = first_descendant(row); n;) {
            // A nested row is a row of its own; its cells are not ours.
            const bool nested_row = is_element(n, "row");
            if (is_element(n, "cell")) place(n);
            n = next_node(n, row, !nested_row);
        }
        return std::move(cells_);
    }

private:
    void place(const xmlNode* cell) {
        if (const auto index = positive_number(attribute(cell, "ss:index"))) column_ = *index - 1;
        if (const xmlNode* data = data_child(cell)) {
            if (column_ >= kSsmlMaxColumns)
                throw std::runtime_error(quoted_name(source_) + "的第 " + std::to_string(row_number_) +
                                         " 行有单元格位于第 " + std::to_string(column_ + 1) + " 列，超过了表格最多 " +
                                         std::to_string(kSsmlMaxColumns) + " 列的上限");
            if (cells_.size() <= column_) cells_.resize(column_ + 1);
            cells_[column_] = ssml_cell_value(attribute(data, "ss:type").value_or(""), text_of(data));
        }
        // A merged cell covers the columns it spans; the next cell starts after them.
        const std::size_t span = std::min(positive_number(attribute(cell, "ss:mergeacross")).value_or(0), kSsmlMaxColumns);
        column_ = std::min(column_ + 1 + span, kSsmlMaxColumns + 1);
    }

    const std::string& source_;
    std::size_t row_number_;
    std::size_t column_ = 0;
    Row cells_;
};

}  // namespace

Rows read_ssml_rows(std::string_view utf8_text, const std::string& source_path) {
    Rows rows;
    // A byte-order mark would become stray text that the HTML parser wraps in
    // an implied paragraph; it carries nothing, so it goes.
    if (utf8_text.starts_with("\xEF\xBB\xBF")) utf8_text.remove_prefix(3);
    if (utf8_text.empty()) return rows;
    if (utf8_text.size() > INT_MAX) throw std::runtime_error("文件" + quoted_name(source_path) + "太大，无法读取");
    const std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(utf8_text.data(), static_cast<int>(utf8_text.size()), nullptr, "UTF-8",
                       HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                           HTML_PARSE_COMPACT));
    if (!doc) return rows;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    for (const xmlNode* n = root; n; n = next_node(n, root, true))
        if (is_element(n, "row")) rows.push_back(RowReader(source_path, rows.size() + 1).read(n));
    return rows;
}

}  // namespace formats
