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

#include "formats/ssml/ssml_events.h"

namespace formats::ssml {

inline constexpr std::string_view kSpreadsheetNamespace = "urn:schemas-microsoft-com:office:spreadsheet";

// The xmlns declarations in scope at the element being started. Names come
// folded to lower case, prefix and all, as the events carry them.
class Namespaces {
public:
    // Call with each start tag's attributes before the element's own start
    // is handled, and end() once its end has been.
    void start(std::span<const Attribute> attributes);
    void end();

    // False for an element whose prefix (or, without one, the default
    // namespace) is declared as any namespace but the spreadsheet's. A
    // document that declares none, or a prefix it never declares, is taken
    // as the spreadsheet's: hand-written exports often leave them out.
    bool in_spreadsheet(std::string_view folded_name) const;

private:
    struct Binding {
        std::string prefix;  // "" for the default namespace
        bool spreadsheet;
        std::size_t depth;
    };
    std::vector<Binding> bindings_;
    std::size_t depth_ = 0;
};

// Keeps `namespaces` in step with the events it passes on to `next`.
class NamespaceTracker final : public EventSink {
public:
    NamespaceTracker(Namespaces& namespaces, EventSink& next) : namespaces_(namespaces), next_(next) {}

    void start(std::string_view name, std::span<const Attribute> attributes) override {
        namespaces_.start(attributes);
        next_.start(name, attributes);
    }
    void end(std::string_view name) override {
        next_.end(name);
        namespaces_.end();
    }
    void text(std::string_view chars) override { next_.text(chars); }
    bool stopped() const override { return next_.stopped(); }

private:
    Namespaces& namespaces_;
    EventSink& next_;
};

}  // namespace formats::ssml
