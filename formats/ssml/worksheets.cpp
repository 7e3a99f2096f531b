// Every Worksheet of an XML Spreadsheet document, for merges that take more
// than the first sheet or a sheet by its name.
#include <memory>
#include <optional>

#include "formats/ssml/document_markup.h"
#include "formats/ssml/row_collector.h"
#include "formats/ssml/ssml_reader.h"

namespace formats {

namespace ssml {

namespace {

std::string_view local_name(std::string_view name) {
    if (const auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return name;
}

// Hands the events of each worksheet element to rows of its own. Rows before
// the first worksheet count as its own, as they do when only the first is
// read; events between worksheets belong to none.
class EachWorksheet final : public markup::EventSink {
public:
    explicit EachWorksheet(const std::string& source) : source_(source) { add(); }

    void start(std::string_view name, std::span<const markup::Attribute> attributes) override {
        const std::string_view local = local_name(name);
        if (local == "worksheet" && open_worksheets_++ == 0) {
            if (started_) add();
            started_ = true;
            for (const markup::Attribute& a : attributes)
                if (local_name(a.name) == "name") sheets_.back().name = std::string(a.value);
        }
        if (between()) return;
        if (open_worksheets_ > 0 && local == "visible") visible_text_ = std::string();
        collectors_.back()->start(name, attributes);
    }
    void end(std::string_view name) override {
        const std::string_view local = local_name(name);
        if (!between()) {
            collectors_.back()->end(name);
            if (local == "visible" && visible_text_) {
                if (*visible_text_ == "SheetVeryHidden") sheets_.back().visibility = SheetVisibility::VeryHidden;
                else if (*visible_text_ == "SheetHidden") sheets_.back().visibility = SheetVisibility::Hidden;
                visible_text_.reset();
            }
        }
        if (local == "worksheet" && open_worksheets_ > 0) --open_worksheets_;
    }
    void text(std::string_view chars) override {
        if (between()) return;
        if (visible_text_) *visible_text_ += chars;
        collectors_.back()->text(chars);
    }
    bool stopped() const override { return collectors_.back()->stopped(); }

    std::vector<LookalikeSheet> take() {
        for (std::size_t i = 0; i < sheets_.size(); ++i) sheets_[i].rows = collectors_[i]->take_rows();
        return std::move(sheets_);
    }

private:
    bool between() const { return started_ && open_worksheets_ == 0; }
    void add() {
        // A later worksheet's rows are in the namespaces declared around it,
        // as the collector before saw them.
        Namespaces inherited = collectors_.empty() ? Namespaces() : collectors_.back()->namespaces();
        collectors_.push_back(std::make_unique<RowCollector>(source_, std::move(inherited)));
        sheets_.emplace_back();
    }

    const std::string& source_;
    std::vector<std::unique_ptr<RowCollector>> collectors_;
    std::vector<LookalikeSheet> sheets_;
    int open_worksheets_ = 0;
    bool started_ = false;
    std::optional<std::string> visible_text_;
};

}  // namespace

}  // namespace ssml

std::vector<LookalikeSheet> read_ssml_worksheets(std::string_view utf8_text, const std::string& source_path) {
    const std::string_view markup = ssml::document_markup(utf8_text, source_path);
    const auto sheets_of = [&](auto&& feed) -> std::optional<std::vector<LookalikeSheet>> {
        ssml::EachWorksheet sheets(source_path);
        if (!markup.empty() && !feed(sheets)) return std::nullopt;
        return sheets.take();
    };
    return ssml::read_either_way(markup, source_path, sheets_of);
}

}  // namespace formats
