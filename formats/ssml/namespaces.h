#pragma once
// Which XML namespace an element of an XML Spreadsheet document is in, as far
// as telling the spreadsheet's own elements from Excel's goes: Excel keeps
// the cached values of external references (x:SupBook, x:Xct, x:Crn) in its
// own namespace, with <Row> elements of their own that are no rows.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/markup/events.h"

namespace formats::ssml {

inline constexpr std::string_view kSpreadsheetNamespace = "urn:schemas-microsoft-com:office:spreadsheet";

// The xmlns declarations in scope. Names come folded to lower case, prefix
// and all, as the events carry them.
class Namespaces {
public:
    // Takes in the declarations among a start tag's attributes, before the
    // element itself is looked at, and says how many there were: forget()
    // them at its end.
    std::size_t declare(std::span<const markup::Attribute> attributes) {
        std::size_t n = 0;
        for (const markup::Attribute& a : attributes)
            if (a.name.size() >= 5 && a.name[0] == 'x' && a.name.starts_with("xmlns")) n += declare(a.name.substr(5), a.value);
        return n;
    }
    void forget(std::size_t count) {
        if (count != 0) drop(count);
    }

    // False for an element whose prefix (or, without one, the default
    // namespace) is declared as any namespace but the spreadsheet's. A
    // document that declares none, or a prefix it never declares, is taken
    // as the spreadsheet's: hand-written exports often leave them out.
    bool in_spreadsheet(std::string_view folded_name) const;

private:
    // Out of line: nearly every element declares nothing, and the callers
    // stay lean without the code that frees a binding.
    std::size_t declare(std::string_view after_xmlns, std::string_view uri);
    void drop(std::size_t count);

    struct Binding {
        std::string prefix;  // "" for the default namespace
        bool spreadsheet;
    };
    std::vector<Binding> bindings_;
};

}  // namespace formats::ssml
