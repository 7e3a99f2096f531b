#include "formats/ssml/document_markup.h"

#include <climits>
#include <stdexcept>

#include "formats/file_io.h"
#include "formats/ssml/doctype.h"
#include "formats/text_decode.h"

namespace formats::ssml {

std::string_view document_markup(std::string_view utf8_text, const std::string& source_path) {
    // A byte-order mark would become stray text that the HTML parser wraps in
    // an implied paragraph; it carries nothing, so it goes.
    utf8_text = without_utf8_bom(utf8_text);
    if (utf8_text.size() > INT_MAX) throw std::runtime_error("文件" + quoted_name(source_path) + "太大，无法读取");
    if (const auto doctype = doctype_at_head(utf8_text)) {
        if (doctype->end == std::string_view::npos)
            throw std::runtime_error(quoted_name(source_path) + "开头的文档类型声明（<!DOCTYPE）没有结束，无法读取");
        // What comes before it (declarations, comments) holds no cells either.
        utf8_text.remove_prefix(doctype->end);
    }
    return utf8_text;
}

}  // namespace formats::ssml
