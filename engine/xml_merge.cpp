// Merges XML Spreadsheet 2003 documents saved under .xls/.xlsx names, the
// form of payment-service bill exports: two title lines, a header, the bill
// lines, and one closing line with the export time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <optional>

#include "engine/excel_merge.h"
#include "engine/judged_stacking.h"
#include "engine/stacking.h"
#include "formats/file_io.h"
#include "formats/ssml/ssml_reader.h"
#include "formats/text_decode.h"

namespace {

// The title lines above the header of the first contributing document.
constexpr std::size_t kLeadingTitleRows = 2;

// All row elements but the last, which in a bill export is the closing
// export-time line rather than data.
formats::Rows document_rows(const std::string& path) {
    std::string text = formats::read_whole_file(path);
    // Invalid UTF-8 sequences are dropped; most documents have none and are
    // taken as they are.
    if (!formats::is_valid_utf8(text)) text = formats::utf8_lossy(text);
    formats::Rows rows = formats::read_ssml_rows(text, path);
    if (rows.empty())
        throw std::runtime_error(formats::quoted_name(path) + "里找不到任何表格行，不是 XML 表格文档");
    rows.pop_back();
    return rows;
}

// How many leading rows to drop. The first contributing document loses its
// title lines; later ones lose their headers by the usual rule with `n`.
std::size_t rows_to_drop(std::size_t count, int n, long long running_rows) {
    if (running_rows == 0) return std::min(count, kLeadingTitleRows);
    return engine_detail::header_rows_to_drop(count, n, running_rows);
}

}  // namespace

void excel_merge::workbook_xml_merge(int n) {
    std::optional<engine_detail::Stack> stack;
    std::optional<engine_detail::RowRules> rules;
    run({".xlsx", ".xls"}, true, [&](engine_detail::Output& out, engine_detail::OutputSheet* sheet, const std::string& path) {
        if (!stack) {
            stack.emplace(*sheet, out.limits(), options, n);
            if (options.recursive) stack->shown_name = [this](const std::string& p) { return shown_name(p); };
        }
        if (!rules) rules.emplace(options, n, report_);
        const formats::Rows rows = document_rows(path);
        const long long running_rows = stack->running_rows();
        const std::size_t drop = rows_to_drop(rows.size(), n, running_rows);
        // Every kept row element counts, even one without any cell.
        if (!rules->active()) return stack->place(path, rows, drop);
        engine_detail::ReportEntry* entry = report_ ? &report_->add(shown_name(path), "XML 表格") : nullptr;
        // The first document's header follows its title lines.
        engine_detail::FileRows file(*rules, running_rows == 0 ? drop + static_cast<std::size_t>(std::max(n, 0)) : drop,
                                     entry);
        engine_detail::place_kept(*stack, path, rows, engine_detail::judge_rows(file, rows), drop);
        engine_detail::count_written(entry, *stack, running_rows, drop);
    });
}
