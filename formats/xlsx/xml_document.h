#pragma once
// The small package parts (relationships, workbook, styles) are read as
// libxml2 trees, where namespaces are resolved properly: producers pick any
// prefix they like, and only the namespace URI says what an element means.
#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace formats::xlsx {

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDocument = std::unique_ptr<xmlDoc, DocFree>;

// Parses without network access, DTD loading or entity substitution; null
// when the text is not well-formed XML.
XmlDocument parse_xml(std::string_view text);

// The element children of `parent`, in order.
template <typename F>
void for_each_child(xmlNode* parent, F&& f) {
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) f(n);
}

std::string_view local_name(const xmlNode* n);
std::string_view namespace_of(const xmlNode* n);

// True when `n` is the named element of SpreadsheetML, Transitional or Strict.
bool is_sml(const xmlNode* n, std::string_view name);
xmlNode* first_sml_child(xmlNode* parent, std::string_view name);
// True when `n` is the named element in a namespace that Excel 2007's betas
// used before the standard fixed its own; such files hold a different markup.
bool is_early_sml(const xmlNode* n, std::string_view name);

// The value of an attribute without namespace.
std::optional<std::string> attribute(const xmlNode* n, const char* name);
// The value of an attribute in one of the office-document relationship
// namespaces (r:id), whatever its prefix.
std::optional<std::string> relationship_attribute(const xmlNode* n, const char* name);

}  // namespace formats::xlsx
