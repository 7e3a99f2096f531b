#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/excel_merge.h"
#include "engine/judged_stacking.h"
#include "engine/stacking.h"
#include "formats/path.h"
#include "formats/csv_reader.h"
#include "formats/number_text.h"

namespace {

// The stacking rule applied to a CSV file's records. Every field is written as
// text, except that an empty field leaves its cell empty, as when a
// spreadsheet program opens the file, and that with `numbers` a field that
// reads as a plain number becomes one.
// `count` rows are placed, the i-th being the table's row `at(i)`.
template <class At>
void stack_csv(engine_detail::Stack& stack, engine_detail::OutputSheet& sheet, const formats::CsvTable& table,
               std::size_t drop, std::size_t count, At at, bool numbers, const std::string& path) {
    stack.place(
        path, count, drop, [&](std::size_t r) { return table.row(at(r)).size(); },
        [&](std::size_t r, std::size_t c) { return engine_detail::header_key(table.text(table.row(at(r))[c])); },
        [&](std::size_t r, std::size_t c, std::uint32_t row, std::uint32_t col) {
            const std::string_view text = table.text(table.row(at(r))[c]);
            if (text.empty()) return;
            if (numbers)
                if (const std::optional<double> v = formats::plain_number(text)) return sheet.write(row, col, *v);
            sheet.text(row, col, text);
        });
}

// A field's number once read, or one of two NaNs (which plain_number()
// never gives): not read yet, or no number. Eight bytes a field.
constexpr std::uint64_t kUnread = 0x7ff8000000000001u, kNoNumber = 0x7ff8000000000002u;

// The same with rows judged whole; `data_start` as FileRows takes it.
// Apart, so that the merge without row options keeps its own code.
[[gnu::noinline]] void stack_judged_csv(engine_detail::Stack& stack, engine_detail::OutputSheet& sheet,
                                        engine_detail::RowRules& rules, engine_detail::ReportEntry* entry,
                                        const formats::CsvTable& table, std::size_t data_start, std::size_t drop,
                                        bool numbers, const std::string& path) {
    const long long running_rows = stack.running_rows();
    engine_detail::FileRows file(rules, data_start, entry);
    // Each field's number once, for judging and for placing, by the
    // field's place in the table.
    std::vector<std::uint64_t> parsed;
    const formats::CsvTable::Field* const origin = table.row_count() > 0 ? table.row(0).data() : nullptr;
    if (numbers && origin) {
        const std::span<const formats::CsvTable::Field> last = table.row(table.row_count() - 1);
        parsed.resize(static_cast<std::size_t>(last.data() + last.size() - origin), kUnread);
    }
    const auto number = [&](const formats::CsvTable::Field& field, std::string_view text) {
        std::uint64_t& p = parsed[static_cast<std::size_t>(&field - origin)];
        if (p == kUnread) {
            const std::optional<double> x = formats::plain_number(text);
            p = x ? std::bit_cast<std::uint64_t>(*x) : kNoNumber;
        }
        return p == kNoNumber ? std::nullopt : std::optional<double>(std::bit_cast<double>(p));
    };
    const std::vector<std::size_t> kept = engine_detail::kept_rows(
        file, table.row_count(), [&](std::size_t r) { return table.row(r).size(); },
        [&](std::size_t r, std::size_t c, engine_detail::CellValue& v) {
            const formats::CsvTable::Field& field = table.row(r)[c];
            const std::string_view text = table.text(field);
            if (text.empty()) return false;
            v = {engine_detail::CellValue::Kind::Text, 0, text};
            if (numbers)
                if (const std::optional<double> x = number(field, text))
                    v = {engine_detail::CellValue::Kind::Number, *x, {}};
            return true;
        },
        [&](std::size_t r, std::size_t c) { return engine_detail::header_key(table.text(table.row(r)[c])); });
    // As stack_csv() places them.
    stack.place(
        path, kept.size(), drop, [&](std::size_t i) { return table.row(kept[i]).size(); },
        [&](std::size_t i, std::size_t c) { return engine_detail::header_key(table.text(table.row(kept[i])[c])); },
        [&](std::size_t i, std::size_t c, std::uint32_t row, std::uint32_t col) {
            const formats::CsvTable::Field& field = table.row(kept[i])[c];
            const std::string_view text = table.text(field);
            if (text.empty()) return;
            if (numbers)
                if (const std::optional<double> v = number(field, text)) return sheet.write(row, col, *v);
            sheet.text(row, col, text);
        });
    engine_detail::count_written(entry, stack, running_rows, drop);
}

}  // namespace

void excel_merge::workbook_csv_merge(int n) {
    std::optional<engine_detail::Stack> stack;
    std::optional<engine_detail::RowRules> rules;
    run({".csv"}, true, [&](engine_detail::Output& out, engine_detail::OutputSheet* sheet, const std::string& path) {
        if (!stack) {
            stack.emplace(*sheet, out.limits(), options, n);
            if (options.recursive) stack->shown_name = [this](const std::string& p) { return shown_name(p); };
        }
        formats::ReadLimits limits{
            engine_detail::rows_a_file_may_have(n, stack->running_rows(), out.limits().rows)};
        // Rows left out make room for more: the placement alone stops at the sheet's end.
        if ((options.drop_totals || options.dedupe) && n >= 0) limits = {};
        const formats::CsvTable table = formats::read_csv_table(path, limits);
        const long long running_rows = stack->running_rows();
        const std::size_t drop = engine_detail::header_rows_to_drop(table.row_count(), n, running_rows);
        if (!rules) rules.emplace(options, n, report_);
        if (!rules->active())
            return stack_csv(*stack, *sheet, table, drop, table.row_count(), [](std::size_t r) { return r; },
                             options.numbers, path);
        stack_judged_csv(*stack, *sheet, *rules, report_ ? &report_->add(shown_name(path), "CSV") : nullptr, table,
                         running_rows == 0 ? static_cast<std::size_t>(std::max(n, 0)) : drop, drop, options.numbers,
                         path);
    });
}
