#include "formats/ssml/namespaces.h"

namespace formats::ssml {

void Namespaces::start(std::span<const Attribute> attributes) {
    ++depth_;
    for (const Attribute& a : attributes) {
        if (!a.name.starts_with("xmlns")) continue;
        std::string_view prefix = a.name.substr(5);
        if (prefix.starts_with(':')) prefix.remove_prefix(1);
        else if (!prefix.empty()) continue;  // "xmlnsfoo" declares nothing
        // An empty value undeclares, leaving the element in no namespace.
        bindings_.push_back({std::string(prefix), a.value.empty() || a.value == kSpreadsheetNamespace, depth_});
    }
}

void Namespaces::end() {
    while (!bindings_.empty() && bindings_.back().depth == depth_) bindings_.pop_back();
    if (depth_ > 0) --depth_;
}

bool Namespaces::in_spreadsheet(std::string_view folded_name) const {
    const auto colon = folded_name.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : folded_name.substr(0, colon);
    for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b)
        if (b->prefix == prefix) return b->spreadsheet;
    return true;
}

}  // namespace formats::ssml
