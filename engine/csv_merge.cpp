#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/excel_merge.h"
#include "engine/judged_stacking.h"
#include "engine/stacking.h"
#include "formats/csv_reader.h"
#include "formats/number_text.h"

namespace {

// Every field is written as text, except that an empty field leaves its cell
// empty, as when a spreadsheet program opens the file, and that with
// `numbers` a field that reads as a plain number becomes one.
void write_field(engine_detail::OutputSheet& sheet, std::string_view text, bool numbers, std::uint32_t row,
                 std::uint32_t col) {
    if (text.empty()) return;
    if (numbers)
        if (const std::optional<double> v = formats::plain_number(text)) return sheet.write(row, col, *v);
    sheet.text(row, col, text);
}

// The stacking rule applied to a CSV file's records held whole: `count`
// rows are placed, the i-th being the table's row `at(i)`, each field
// written by `write(field, row, col)`, given the field where it lies in the
// table.
template <class At, class Write>
void stack_csv(engine_detail::Stack& stack, const formats::CsvTable& table, std::size_t drop, std::size_t count, At at,
               const std::string& path, Write write) {
    stack.place(
        path, count, drop, [&](std::size_t i) { return table.row(at(i)).size(); },
        [&](std::size_t i, std::size_t c) { return engine_detail::header_key(table.text(table.row(at(i))[c])); },
        [&](std::size_t i, std::size_t c, std::uint32_t row, std::uint32_t col) {
            write(table.row(at(i))[c], row, col);
        });
}

// Each field's number read once, for judging and for placing, by the
// field's place in one table (a whole file, or one batch of it). A NaN that
// plain_number() never gives marks a field not read yet, another one that is
// no number: eight bytes a field.
class FieldNumbers {
public:
    void reset(const formats::CsvTable& table, bool numbers) {
        numbers_ = numbers;
        origin_ = table.row_count() > 0 ? table.row(0).data() : nullptr;
        parsed_.clear();
        if (!numbers_ || !origin_) return;
        const std::span<const formats::CsvTable::Field> last = table.row(table.row_count() - 1);
        parsed_.resize(static_cast<std::size_t>(last.data() + last.size() - origin_), kUnread);
    }
    std::optional<double> of(const formats::CsvTable::Field& field, std::string_view text) {
        if (!numbers_) return std::nullopt;
        std::uint64_t& p = parsed_[static_cast<std::size_t>(&field - origin_)];
        if (p == kUnread) {
            const std::optional<double> x = formats::plain_number(text);
            p = x ? std::bit_cast<std::uint64_t>(*x) : kNoNumber;
        }
        return p == kNoNumber ? std::nullopt : std::optional<double>(std::bit_cast<double>(p));
    }
    // What the rules judge of a field, as of() reads it.
    bool value(const formats::CsvTable::Field& field, std::string_view text, engine_detail::CellValue& v) {
        if (text.empty()) return false;
        v = {engine_detail::CellValue::Kind::Text, 0, text};
        if (const std::optional<double> x = of(field, text)) v = {engine_detail::CellValue::Kind::Number, *x, {}};
        return true;
    }
    // Writes a field as write_field() does, with its number read once.
    void write(engine_detail::OutputSheet& sheet, const formats::CsvTable::Field& field, std::string_view text,
               std::uint32_t row, std::uint32_t col) {
        if (text.empty()) return;
        if (const std::optional<double> x = of(field, text)) return sheet.write(row, col, *x);
        sheet.text(row, col, text);
    }

private:
    static constexpr std::uint64_t kUnread = 0x7ff8000000000001u, kNoNumber = 0x7ff8000000000002u;
    bool numbers_ = false;
    const formats::CsvTable::Field* origin_ = nullptr;
    std::vector<std::uint64_t> parsed_;
};

// A file whose kept rows are known only at its end (a negative header-row
// count below rows already placed): read whole, as its last rows decide.
void stack_whole_csv(engine_detail::Stack& stack, engine_detail::OutputSheet& sheet,
                     engine_detail::RowRules& rules, engine_detail::ReportEntry* entry,
                     const std::string& path, int n, bool numbers) {
    const formats::CsvTable table = formats::read_csv_table(path);
    const long long running_rows = stack.running_rows();
    const std::size_t drop = engine_detail::header_rows_to_drop(table.row_count(), n, running_rows);
    using Field = formats::CsvTable::Field;
    if (!rules.active())
        return stack_csv(
            stack, table, drop, table.row_count(), [](std::size_t r) { return r; }, path,
            [&](const Field& field, std::uint32_t row, std::uint32_t col) {
                write_field(sheet, table.text(field), numbers, row, col);
            });
    engine_detail::FileRows file(rules, drop, entry);
    FieldNumbers parsed;
    parsed.reset(table, numbers);
    const std::vector<std::size_t> kept = engine_detail::kept_rows(
        file, table.row_count(), [&](std::size_t r) { return table.row(r).size(); },
        [&](std::size_t r, std::size_t c, engine_detail::CellValue& v) {
            const formats::CsvTable::Field& field = table.row(r)[c];
            return parsed.value(field, table.text(field), v);
        },
        [&](std::size_t r, std::size_t c) { return engine_detail::header_key(table.text(table.row(r)[c])); });
    stack_csv(
        stack, table, drop, kept.size(), [&](std::size_t i) { return kept[i]; }, path,
        [&](const Field& field, std::uint32_t row, std::uint32_t col) {
            parsed.write(sheet, field, table.text(field), row, col);
        });
    engine_detail::count_written(entry, stack, running_rows, drop);
}

// One batch's data rows judged and its kept rows placed, header rows kept
// as they are. Apart, so that the merge without row options keeps its own
// code. `kept_count` counts the rows placed by earlier batches.
[[gnu::noinline]] void place_judged_batch(const formats::CsvTable& table, std::size_t first,
                                          engine_detail::FileRows& file, FieldNumbers& parsed,
                                          std::vector<std::size_t>& kept, std::size_t& kept_count,
                                          engine_detail::StackPlacement& placement, engine_detail::OutputSheet& sheet,
                                          std::size_t header, const std::vector<std::string>& header_keys) {
    // The batch's texts stay where they are until it is placed.
    file.row().point_to_texts(true);
    const bool every = file.needs_every_value();
    kept.clear();
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        const std::size_t at = first + r;
        if (at + 1 == file.data_start())
            for (std::size_t c = 0; c < table.row(r).size(); ++c)
                file.header(static_cast<std::uint32_t>(c), engine_detail::header_key(table.text(table.row(r)[c])));
        if (at < file.data_start()) {
            kept.push_back(r);
            continue;
        }
        const auto fields = table.row(r);
        if (engine_detail::keeps(
                file, r, every, [&](std::size_t) { return fields.size(); },
                [&](std::size_t, std::size_t c, engine_detail::CellValue& v) {
                    return parsed.value(fields[c], table.text(fields[c]), v);
                }))
            kept.push_back(r);
    }
    // A row's fields looked up once for all its cells.
    std::size_t fields_of = std::numeric_limits<std::size_t>::max();
    std::span<const formats::CsvTable::Field> fields;
    const auto row_fields = [&](std::size_t i) {
        if (i != fields_of) {
            fields = table.row(kept[i - kept_count]);
            fields_of = i;
        }
        return fields;
    };
    placement.rows(
        kept_count, kept_count + kept.size(), header, header_keys.size(),
        [&](std::size_t i) { return row_fields(i).size(); },
        [&](std::size_t, std::size_t c) -> const std::string& { return header_keys[c]; },
        [&](std::size_t i, std::size_t c, std::uint32_t row, std::uint32_t col) {
            const formats::CsvTable::Field& field = row_fields(i)[c];
            parsed.write(sheet, field, table.text(field), row, col);
        });
    kept_count += kept.size();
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
        if (!rules) rules.emplace(options, n, report_);
        const long long running_rows = stack->running_rows();
        engine_detail::ReportEntry* entry = report_ ? &report_->add(shown_name(path), "CSV") : nullptr;
        if (running_rows > 0 && n < 0) return stack_whole_csv(*stack, *sheet, *rules, entry, path, n, options.numbers);

        formats::ReadLimits limits{engine_detail::rows_a_file_may_have(n, running_rows, out.limits().rows)};
        // Rows left out make room for more: the placement alone stops at the sheet's end.
        if ((options.drop_totals || options.dedupe) && n >= 0) limits = {};
        // Read a window at a time and placed as it comes, so that a large file
        // costs no more memory than a window of it. The first batch holds the
        // header rows and one more, which tells whether any row is left once
        // the stacking rule drops them.
        formats::CsvBounds bounds;
        bounds.max_cells = std::size_t{out.limits().rows} * out.limits().cols;
        bounds.max_text_units = out.limits().text_units;
        bounds.first_batch = n >= 0 ? static_cast<std::size_t>(n) + 1 : 0;
        const bool numbers = options.numbers;
        const bool judged = rules->active();

        std::size_t drop = 0, header = 0;
        std::vector<std::string> header_keys;  // of row `header`, which a later batch no longer holds
        std::optional<engine_detail::FileRows> file;
        std::optional<engine_detail::StackPlacement> placement;
        std::size_t kept_count = 0, records = 0;
        std::vector<std::size_t> kept;  // the batch's kept rows
        FieldNumbers parsed;
        const auto key = [&](std::size_t, std::size_t c) -> const std::string& { return header_keys[c]; };
        // The header rows the rules do not judge: those the first file keeps, else those the stacking drops.
        const auto data_start = [&] { return running_rows == 0 ? static_cast<std::size_t>(std::max(n, 0)) : drop; };

        const auto batch = [&](const formats::CsvTable& table, std::size_t first) {
            if (records == 0) {
                const std::size_t count = table.row_count() < bounds.first_batch
                                              ? table.row_count()
                                              : std::numeric_limits<std::size_t>::max();
                drop = engine_detail::header_rows_to_drop(count, n, running_rows);
                header = engine_detail::header_row(count, n);
                if (header < table.row_count())
                    for (const formats::CsvTable::Field f : table.row(header))
                        header_keys.push_back(engine_detail::header_key(table.text(f)));
                placement.emplace(*stack, path, drop);
                if (judged)
                    file.emplace(*rules, data_start(), entry);
            }
            records = first + table.row_count();
            if (!judged) {
                placement->rows(
                    first, records, header, header_keys.size(),
                    [&](std::size_t r) { return table.row(r - first).size(); }, key,
                    [&](std::size_t r, std::size_t c, std::uint32_t row, std::uint32_t col) {
                        write_field(*sheet, table.text(table.row(r - first)[c]), numbers, row, col);
                    });
                return;
            }
            parsed.reset(table, numbers);
            place_judged_batch(table, first, *file, parsed, kept, kept_count, *placement, *sheet, header, header_keys);
        };
        try {
            formats::read_csv_batches(path, limits, bounds, batch);
        } catch (const formats::TextLimitReached& e) {
            throw std::runtime_error(engine_detail::cell_failure(
                path, e.row, e.col, formats::text_too_long_message(out.limits().kind).c_str()));
        }
        if (placement) placement->finish();
        if (judged) {
            if (!file) file.emplace(*rules, data_start(), entry);
            file->finish(records);
            engine_detail::count_written(entry, *stack, running_rows, drop);
        }
    });
}
