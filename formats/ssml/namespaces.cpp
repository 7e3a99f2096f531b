/*
 * Keeps the bindings in scope as a stack. Start tags push theirs, their ends drop as many, and
 * lookups run from the newest back, so an inner declaration hides an outer one.
 */
#include "formats/ssml/namespaces.h"

namespace formats::ssml {

std::size_t Namespaces::declare(std::string_view after_xmlns, std::string_view uri) {
    if (after_xmlns.starts_with(':')) after_xmlns.remove_prefix(1);
    else if (!after_xmlns.empty()) return 0;  // "xmlnsfoo" declares nothing
    // An empty value undeclares, leaving the element in no namespace.
    bindings_.push_back({std::string(after_xmlns), uri.empty() || uri == kSpreadsheetNamespace});
    return 1;
}

// A count above the bindings held would wrap the unsigned size, so it must pair with declare().
void Namespaces::drop(std::size_t count) { bindings_.resize(bindings_.size() - count); }

bool Namespaces::in_spreadsheet(std::string_view folded_name) const {
    const auto colon = folded_name.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : folded_name.substr(0, colon);
    for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b)
        if (b->prefix == prefix) return b->spreadsheet;
    return true;
}

}  // namespace formats::ssml
