/*
 * Gathers what a merge did with each file and lays it out as a sheet at the end. Entries come from
 * add(), for the caller to fill in, or from skip(); a non-empty skipped text is what tells the
 * second kind apart. Column sums are kept beside the entries, by column id. write() only reads all
 * this, so entries and sums must be complete by then; it settles which sums fit before writing,
 * because their number fixes where the note column stands.
 */
#include "engine/merge_report.h"

#include <algorithm>

#include "engine/sheet_rows.h"

namespace engine_detail {

namespace {

const char* const kReportSheet = "合并说明";
// write() addresses these by number: 3 to 7 are the counts, 8 the place written to. A heading
// added or moved here needs those numbers changed as well.
const char* const kColumns[] = {"文件", "工作表", "类型", "读入行数", "删除的标题行", "删除的合计行",
                                "删除的重复行", "写入行数", "写入位置"};
constexpr std::uint32_t kFixedColumns = std::size(kColumns);

// files is the number of taken files that have a header row, and each must name the column alike:
// with 3 such files, a column found in only 2 gets no sum.
bool summed(const ColumnSum& c, std::size_t files) {
    return c.same_header && c.numbers_only && c.any_number && !c.header.empty() && c.files == files;
}

}  // namespace

std::string row_span(std::uint64_t first, std::size_t count) {
    if (count == 0) return {};
    if (count == 1) return std::to_string(first + 1);
    return std::to_string(first + 1) + "–" + std::to_string(first + count);
}

ReportEntry& MergeReport::add(std::string file, std::string kind, std::string sheet) {
    // A deque keeps references to its elements valid when it grows at the end, so a caller can go
    // on filling this entry after others are added.
    ReportEntry& e = entries_.emplace_back();
    e.file = std::move(file);
    e.kind = std::move(kind);
    e.sheet = std::move(sheet);
    return e;
}

void MergeReport::skip(std::string file, std::string sheet, std::string reason) {
    ReportEntry& e = entries_.emplace_back();
    e.file = std::move(file);
    e.sheet = std::move(sheet);
    e.skipped = std::move(reason);
}

std::size_t MergeReport::files() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const ReportEntry& e) { return e.skipped.empty(); }));
}

std::uint64_t MergeReport::rows() const {
    std::uint64_t rows = 0;
    for (const ReportEntry& e : entries_) rows += e.written;
    return rows;
}

void MergeReport::write(Output& out) const {
    // A sheet named after a file "合并说明.xlsx" may hold the name already.
    OutputSheet& sheet = out.add_sheet_named_after(kReportSheet);
    const formats::WriterLimits& limits = out.limits();
    // Heading, entries, totals, and perhaps the line about left-out sums.
    if (entries_.size() + 3 > limits.rows)
        throw SheetLimitExceeded("合并说明的行数超过 " + std::string(formats::extension_of(limits.kind)) +
                                     " 格式上限 " + std::to_string(limits.rows) + " 行",
                                 SheetDimension::Rows);

    const std::size_t with_header = static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const ReportEntry& e) { return e.skipped.empty() && e.header_row; }));
    std::vector<std::uint32_t> sums;  // column ids, in the output's order
    for (std::uint32_t id = 0; id < columns_.size(); ++id)
        if (summed(columns_[id], with_header)) sums.push_back(id);
    // One column for the reason a file was passed over, after the sums.
    const std::size_t room = limits.cols - kFixedColumns - 1;
    // For an .xls sheet of 256 columns, room is 256 - 9 - 1 = 246, so 250 sums leave 4 out: those
    // with the highest column ids, cut from the end.
    const std::size_t left_out = sums.size() > room ? sums.size() - room : 0;
    sums.resize(sums.size() - left_out);
    const auto note_col = static_cast<std::uint32_t>(kFixedColumns + sums.size());

    for (std::uint32_t c = 0; c < kFixedColumns; ++c) sheet.text(0, c, kColumns[c]);
    for (std::size_t s = 0; s < sums.size(); ++s)
        sheet.text(0, kFixedColumns + static_cast<std::uint32_t>(s), "求和：" + columns_[sums[s]].header);
    sheet.text(0, note_col, "说明");

    std::uint32_t row = 1;
    std::size_t read = 0, headers = 0, totals = 0, duplicates = 0, written = 0;
    std::uint64_t first = 0, last = 0;  // of the stacked rows, for the totals line
    bool any_written = false;
    for (const ReportEntry& e : entries_) {
        sheet.text(row, 0, e.file);
        if (!e.sheet.empty()) sheet.text(row, 1, e.sheet);
        if (!e.kind.empty()) sheet.text(row, 2, e.kind);
        if (!e.skipped.empty()) {
            sheet.text(row, note_col, "未合并：" + e.skipped);
            ++row;
            continue;
        }
        const double counts[] = {double(e.read), double(e.headers), double(e.totals), double(e.duplicates),
                                  double(e.written)};
        for (std::uint32_t c = 0; c < 5; ++c) sheet.write(row, 3 + c, counts[c]);
        const std::string span = row_span(e.first_row, e.written);
        if (!span.empty()) sheet.text(row, 8, e.output_sheet.empty() ? span : e.output_sheet + "：" + span);
        // s is the place on the sheet, sums[s] the column id: with sums = {0, 3}, s = 1 writes
        // e.sums[3] to column 10. An entry's vector may end before that id, which counts as 0; a
        // file without a header row gets blank cells instead.
        for (std::size_t s = 0; s < sums.size(); ++s)
            if (e.header_row)
                sheet.write(row, kFixedColumns + static_cast<std::uint32_t>(s),
                            sums[s] < e.sums.size() ? e.sums[sums[s]] : 0.0);
        read += e.read;
        headers += e.headers;
        totals += e.totals;
        duplicates += e.duplicates;
        written += e.written;
        // Rows on a sheet of their own are numbered apart and cannot join one span. last is one
        // past the end: 31 rows from 0, then 30 from 31, give last = 61 and the span "1–61".
        if (e.written > 0 && e.output_sheet.empty()) {
            if (!any_written) first = e.first_row;
            last = e.first_row + e.written;
            any_written = true;
        }
        ++row;
    }
    sheet.text(row, 0, "合计");
    const double counts[] = {double(read), double(headers), double(totals), double(duplicates), double(written)};
    for (std::uint32_t c = 0; c < 5; ++c) sheet.write(row, 3 + c, counts[c]);
    if (any_written) sheet.text(row, 8, row_span(first, static_cast<std::size_t>(last - first)));
    // The column's own running total is used, not the sum of the files' sums: adding
    // floating-point numbers in another grouping can change the last digits.
    for (std::size_t s = 0; s < sums.size(); ++s)
        sheet.write(row, kFixedColumns + static_cast<std::uint32_t>(s), columns_[sums[s]].total);
    if (left_out > 0)
        sheet.text(row + 1, 0,
                   "另有 " + std::to_string(left_out) + " 列的求和超出 " + formats::extension_of(limits.kind) +
                       " 格式的列数上限，没有列出");
}

}  // namespace engine_detail
