// The rows of a document's first Worksheet, for reading an XML Spreadsheet
// document as a workbook: like any workbook, only its first sheet counts.
#include <optional>

#include "formats/ssml/document_markup.h"
#include "formats/ssml/row_collector.h"
#include "formats/ssml/ssml_reader.h"

namespace formats {

namespace ssml {

namespace {

// Passes events on up to the end of the first worksheet element and drops
// every later one. It never stops the source itself: the scanner would take a
// stop for a document it cannot read and start over with the HTML parser.
class FirstWorksheet final : public markup::EventSink {
public:
    explicit FirstWorksheet(markup::EventSink& rows) : rows_(rows) {}

    void start(std::string_view name, std::span<const markup::Attribute> attributes) override {
        if (done_) return;
        if (is_worksheet(name)) ++open_worksheets_;
        rows_.start(name, attributes);
    }
    void end(std::string_view name) override {
        if (done_) return;
        rows_.end(name);
        if (is_worksheet(name) && open_worksheets_ > 0 && --open_worksheets_ == 0) done_ = true;
    }
    void text(std::string_view chars) override {
        if (!done_) rows_.text(chars);
    }
    bool stopped() const override { return rows_.stopped(); }

private:
    // "worksheet" or "ss:worksheet", names already folded to lower case.
    static bool is_worksheet(std::string_view name) {
        if (const auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
        return name == "worksheet";
    }

    markup::EventSink& rows_;
    int open_worksheets_ = 0;
    bool done_ = false;
};

}  // namespace

}  // namespace ssml

Rows read_ssml_first_worksheet(std::string_view utf8_text, const std::string& source_path) {
    const std::string_view markup = ssml::document_markup(utf8_text, source_path);
    if (markup.empty()) return {};
    return ssml::read_either_way(markup, source_path, [&](auto&& feed) -> std::optional<Rows> {
        ssml::RowCollector rows(source_path);
        ssml::FirstWorksheet first(rows);
        if (!feed(first)) return std::nullopt;
        return rows.take_rows();
    });
}

}  // namespace formats
