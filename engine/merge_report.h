#pragma once
// The sheet "合并说明" a merge adds last with MergeOptions::report: for each
// file (and sheet) taken, what it was read as, the rows read, left out and
// written and where; for each file passed over, why; a row of totals; and
// for the stacked merges, the sums of the columns that hold numbers only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/output.h"

namespace engine_detail {

// One output column's numbers, summed in the order the sheet holds them.
struct ColumnSum {
    std::string header;           // as the first file's header row names it
    std::size_t files = 0;        // files whose header row names it so
    bool same_header = true;      // false once a file names the column otherwise
    bool numbers_only = true;     // no text, date, truth value or error among the data
    bool any_number = false;
    double total = 0;
};

struct ReportEntry {
    std::string file;   // as the merge names it: the path below the folder
    std::string sheet;  // the sheet taken; empty for a file without sheets
    std::string kind;   // what the file was read as (".xlsx", "HTML 表格", ...)
    // Non-empty: nothing was taken from the file, for this reason.
    std::string skipped;
    // The output sheet the rows went to, when each file gets one of its own.
    std::string output_sheet;
    std::size_t read = 0;        // rows up to the last holding a value
    std::size_t headers = 0;     // header rows dropped by the stacking rule
    std::size_t totals = 0;
    std::size_t duplicates = 0;
    std::size_t written = 0;
    std::uint64_t first_row = 0;  // 0-based output row of the first written
    bool header_row = false;      // the file had a header row naming its columns
    std::vector<double> sums;     // by column id; absent ids add nothing
};

class MergeReport {
public:
    // The new entry stays where it is until the report is gone.
    ReportEntry& add(std::string file, std::string kind, std::string sheet = {});
    void skip(std::string file, std::string sheet, std::string reason);
    // The sums by column id, at least `count` of them; columns are added as
    // the merge meets them.
    std::vector<ColumnSum>& columns(std::size_t count) {
        if (columns_.size() < count) columns_.resize(count);
        return columns_;
    }

    // Files (and sheets) taken, and the rows they wrote.
    std::size_t files() const;
    std::uint64_t rows() const;

    // Adds the sheet "合并说明" to `out` and fills it. Throws SheetLimitExceeded
    // when its rows pass what a sheet of the output holds; sum columns past
    // its column limit are left out, which a last line says.
    void write(Output& out) const;

private:
    std::deque<ReportEntry> entries_;
    std::vector<ColumnSum> columns_;
};

// Excel's 1-based row numbers of `count` rows from 0-based `first`: "2–31",
// "5" for one row, empty for none.
std::string row_span(std::uint64_t first, std::size_t count);

}  // namespace engine_detail
