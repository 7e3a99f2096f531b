#pragma once
// The document type declaration that may open an XML Spreadsheet document.
// Neither parser reads one with an internal subset ("<!DOCTYPE Workbook
// [<!ENTITY e "E">]>") as XML does: the HTML parser ends it at its first '>',
// inside the subset, and takes the rest for text. Nothing in it matters to
// the cells, so it is found whole and passed over.
#include <cstddef>
#include <optional>
#include <string_view>

namespace formats::ssml {

struct Doctype {
    std::string_view root;  // the name it gives the root element ("Workbook")
    // Just past its closing '>', or npos when the text ends before that.
    std::size_t end;
};

// The declaration that follows white space, processing instructions and
// comments at the head of `text`, if one does. Quoted literals, comments and
// processing instructions in the internal subset may hold ']' and '>'.
std::optional<Doctype> doctype_at_head(std::string_view text);

}  // namespace formats::ssml
