/*
 * Parses CSV text held whole in memory into a table, and copies a table out into rows of separate
 * strings.
 */
#include <stdexcept>
#include <string>

#include "formats/csv/csv_parser.h"
#include "formats/csv_reader.h"

namespace formats {

Rows CsvTable::to_rows() const {
    Rows rows(row_count());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto fields = row(r);
        rows[r].reserve(fields.size());
        for (const Field& f : fields) rows[r].emplace_back(std::string(text(f)));
    }
    return rows;
}

CsvTable parse_csv_table(std::string utf8, const ReadLimits& limits, char separator) {
    CsvTable table;
    // The text must be in place before parsing, since fields are recorded as offsets into it. Any
    // separator other than a tab is read as a comma.
    table.text_ = std::move(utf8);
    const CsvBounds bounds;
    if (separator == '\t') CsvParser<'\t'>(table, limits, bounds).parse(true);
    else CsvParser<','>(table, limits, bounds).parse(true);
    return table;
}

Rows parse_csv(std::string_view utf8) { return parse_csv_table(std::string(utf8)).to_rows(); }

}  // namespace formats
