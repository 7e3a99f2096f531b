#include <stdexcept>
#include <string>

#include "formats/csv/csv_parser.h"
#include "formats/csv_reader.h"

namespace formats {

std::size_t csv_records_end(std::string_view s, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t r = 0; r < count; ++r) {
        if (pos >= s.size()) return std::string_view::npos;
        for (;;) {  // one field after another, by the same rules as CsvParser
            if (pos < s.size() && s[pos] == '"') {
                for (++pos;;) {
                    const std::size_t quote = s.find('"', pos);
                    if (quote == std::string_view::npos) return std::string_view::npos;
                    pos = quote + 1;
                    if (pos < s.size() && s[pos] == '"') ++pos;
                    else break;
                }
            }
            while (pos < s.size() && s[pos] != ',' && s[pos] != '\n' && s[pos] != '\r') ++pos;
            if (pos < s.size() && s[pos] == ',') {
                ++pos;
                continue;
            }
            if (pos < s.size()) pos += s[pos] == '\r' && pos + 1 < s.size() && s[pos + 1] == '\n' ? 2 : 1;
            break;
        }
    }
    return pos < s.size() ? pos : std::string_view::npos;
}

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
    table.text_ = std::move(utf8);
    const CsvBounds bounds;
    if (separator == '\t') CsvParser<'\t'>(table, limits, bounds).parse(true);
    else CsvParser<','>(table, limits, bounds).parse(true);
    return table;
}

Rows parse_csv(std::string_view utf8) { return parse_csv_table(std::string(utf8)).to_rows(); }

}  // namespace formats
