/*
 * Builds the shared-string table in one pass over the XML tokens and looks entries up by index.
 * The parser gathers the text of one item at a time and hands it to add, which appends it to the
 * pool and records where it ends. Entries keep document order, because cells refer to them by
 * position.
 */
#include "formats/xlsx/shared_strings.h"

#include "formats/xlsx/ooxml_text.h"
#include "formats/xlsx/xml_scanner.h"

namespace formats::xlsx {

std::optional<std::string_view> SharedStrings::at(std::size_t index) const {
    if (index >= ends_.size()) return std::nullopt;
    // An entry starts where the previous one ends: "ab", "", "c" give ends 2, 2, 3, so at(1) is an
    // empty view and at(3) is nullopt. The view points into the pool, so a later add may
    // invalidate it.
    const std::uint64_t start = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(pool_).substr(start, ends_[index] - start);
}

void SharedStrings::add(std::string_view text) {
    pool_.append(text);
    ends_.push_back(pool_.size());
}

SharedStrings parse_shared_strings(std::string_view xml) {
    XmlScanner scanner(xml);
    return parse_shared_strings(scanner);
}

SharedStrings parse_shared_strings(XmlScanner& scanner) {
    SharedStrings table;
    std::string item;
    TextRun piece;
    bool in_item = false, in_text = false;
    int phonetic_depth = 0;  // > 0 inside <rPh>, whose reading guide is no part of the value
    for (auto token = scanner.next(); token != XmlScanner::Token::End; token = scanner.next()) {
        switch (token) {
            case XmlScanner::Token::Open: {
                const auto name = scanner.name();
                if (name == "si") {
                    in_item = true;
                    item.clear();
                } else if (!in_item) {
                } else if (phonetic_depth > 0 || name == "rPh") {
                    // Counts nested elements too, so <rPh><t> reaches 2 and the inner </t> only
                    // brings it back to 1.
                    ++phonetic_depth;
                } else if (name == "t") {
                    in_text = true;
                    piece.start(scanner.raw_attribute("xml:space") == "preserve");
                }
                break;
            }
            case XmlScanner::Token::Close: {
                const auto name = scanner.name();
                if (phonetic_depth > 0) {
                    --phonetic_depth;
                } else if (name == "t" && in_text) {
                    in_text = false;
                    item += piece.finish();
                } else if (name == "si" && in_item) {
                    in_item = false;
                    // Runs after joining, so an escape split across runs is seen whole.
                    decode_ooxml_escapes(item);
                    table.add(item);
                }
                break;
            }
            case XmlScanner::Token::Text:
                if (in_text && phonetic_depth == 0) piece.add(scanner);
                break;
            case XmlScanner::Token::End:
                break;
        }
    }
    return table;
}

}  // namespace formats::xlsx
