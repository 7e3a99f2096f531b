#include "support/rows_text.h"

namespace testing_support {

formats::Rows trimmed(formats::Rows rows) {
    for (auto& r : rows)
        while (!r.empty() && formats::is_empty(r.back())) r.pop_back();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

std::string show(const formats::Rows& rows) {
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += "row " + std::to_string(r) + ":";
        for (const auto& c : rows[r]) out += " [" + formats::describe(c) + "]";
        out += "\n";
    }
    return out;
}

}  // namespace testing_support
