/*
 * Parses XML text into libxml2 trees and looks up elements and attributes by namespace URI, so a
 * producer's choice of prefix does not matter. Names and namespaces come back as views into the
 * tree, valid only while its XmlDocument lives; attribute values are copies.
 */
#include "formats/xlsx/xml_document.h"

#include <libxml/parser.h>

#include <climits>

namespace formats::xlsx {

namespace {

constexpr std::string_view kSmlTransitional = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kSmlStrict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
constexpr std::string_view kSmlEarly[] = {
    "http://schemas.microsoft.com/office/excel/2006/2",
    "http://schemas.openxmlformats.org/spreadsheetml/2006/5/main",
    "http://schemas.openxmlformats.org/spreadsheetml/2006/7/main",
};
constexpr const char* kRelTransitional = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kRelStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships";

std::string_view view(const xmlChar* s) { return s ? std::string_view(reinterpret_cast<const char*>(s)) : ""; }

// Takes over a string that libxml2 allocated and frees it after copying. Null becomes nullopt, so
// a missing attribute stays distinct from an empty one.
std::optional<std::string> take(xmlChar* s) {
    if (!s) return std::nullopt;
    std::string out(reinterpret_cast<const char*>(s));
    xmlFree(s);
    return out;
}

}  // namespace

XmlDocument parse_xml(std::string_view text) {
    // xmlReadMemory() takes the length as an int; a longer text is reported like malformed XML, by
    // null.
    if (text.size() > INT_MAX) return nullptr;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
    return XmlDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
}

std::string_view local_name(const xmlNode* n) { return view(n->name); }

std::string_view namespace_of(const xmlNode* n) { return n->ns ? view(n->ns->href) : ""; }

// The node type is checked first because text and comment nodes also sit among the children and
// carry names of their own.
bool is_sml(const xmlNode* n, std::string_view name) {
    if (!n || n->type != XML_ELEMENT_NODE || local_name(n) != name) return false;
    const auto ns = namespace_of(n);
    return ns == kSmlTransitional || ns == kSmlStrict;
}

bool is_early_sml(const xmlNode* n, std::string_view name) {
    if (!n || n->type != XML_ELEMENT_NODE || local_name(n) != name) return false;
    const auto ns = namespace_of(n);
    for (const auto early : kSmlEarly)
        if (ns == early) return true;
    return false;
}

// A null parent gives null, so lookups can be nested without a check at each level.
xmlNode* first_sml_child(xmlNode* parent, std::string_view name) {
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (is_sml(n, name)) return n;
    return nullptr;
}

std::optional<std::string> attribute(const xmlNode* n, const char* name) {
    return take(xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(name)));
}

std::optional<std::string> relationship_attribute(const xmlNode* n, const char* name) {
    const auto* local = reinterpret_cast<const xmlChar*>(name);
    // Transitional is tried first, so its value wins if an element carries both.
    if (auto v = take(xmlGetNsProp(n, local, reinterpret_cast<const xmlChar*>(kRelTransitional)))) return v;
    return take(xmlGetNsProp(n, local, reinterpret_cast<const xmlChar*>(kRelStrict)));
}

}  // namespace formats::xlsx
