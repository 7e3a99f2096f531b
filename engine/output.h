#pragma once
// The workbook a merge writes. Every cell goes in through here, so that each
// column's width is measured on the way and set just before the save: the
// one place that decides how wide a column shows, whatever the format.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "formats/cell.h"
#include "formats/column_widths.h"
#include "formats/workbook_writer.h"

namespace engine_detail {

// A number format as the output workbook knows it, with its code taken apart
// once for measuring the cells written with it.
struct OutputFormat {
    formats::FormatId id = formats::kGeneralFormat;
    std::optional<formats::FormatMeasure> measure;  // none for the writer's own
};

class OutputSheet {
public:
    OutputSheet(formats::SheetWriter& sheet, const formats::WriterLimits& limits) : sheet_(sheet), limits_(limits) {}
    const formats::WriterLimits& limits() const { return limits_; }

    void write(std::uint32_t row, std::uint32_t col, const formats::Cell& value) {
        sheet_.write(row, col, value);
        widths_.value(col, value);
    }
    void write(std::uint32_t row, std::uint32_t col, const formats::Cell& value, const OutputFormat& format) {
        sheet_.write(row, col, value, format.id);
        widths_.value(col, value, format.measure ? &*format.measure : nullptr);
    }
    void text(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
        sheet_.write_text(row, col, utf8);
        widths_.text(col, utf8);
    }
    // A text written to this column before, whose width is counted already.
    void repeat_text(std::uint32_t row, std::uint32_t col, std::string_view utf8) { sheet_.write_text(row, col, utf8); }
    void set_widths() const { widths_.apply(sheet_); }

private:
    formats::SheetWriter& sheet_;
    const formats::WriterLimits& limits_;
    formats::ColumnWidths widths_;
};

class Output {
public:
    // A workbook of `kind`, to be saved at `target`: what the writer keeps
    // on disk until then lies beside it.
    explicit Output(formats::OutputKind kind = formats::OutputKind::Xls, const std::string& target = {});
    OutputSheet& add_sheet(const std::string& name);
    OutputSheet& add_sheet_named_after(std::string_view wanted);
    // The format for `code`, shared by every cell of that code; the writer's
    // own once the workbook holds all the formats it can. The reference
    // lasts as long as the output.
    const OutputFormat& format(std::string_view code);
    const formats::WriterLimits& limits() const { return book_->limits(); }
    bool empty() const { return sheets_.empty(); }
    void save(const std::string& path);

private:
    std::unique_ptr<formats::WorkbookWriter> book_;
    std::deque<OutputSheet> sheets_;
    std::unordered_map<std::string, OutputFormat> formats_;
    // Cells of one code tend to come together: the last one asked for is
    // found again without hashing its code.
    const std::pair<const std::string, OutputFormat>* last_format_ = nullptr;
};

}  // namespace engine_detail
