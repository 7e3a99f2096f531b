/*
 * Prepares sheets for comparison and describes them in failure messages. trimmed() removes
 * trailing emptiness, first_difference() walks both sheets over the larger of their sizes, and
 * show() prints a whole sheet with row numbers from 0.
 */
#include "support/rows_text.h"

#include <algorithm>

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

std::string first_difference(const formats::Rows& got, const formats::Rows& want, const char* got_label,
                             const char* want_label) {
    for (std::size_t r = 0; r < std::max(got.size(), want.size()); ++r) {
        // Stands in for a row past the end of the shorter sheet, so a missing row and a row
        // without cells compare equal.
        const formats::Row none;
        const formats::Row& g = r < got.size() ? got[r] : none;
        const formats::Row& w = r < want.size() ? want[r] : none;
        for (std::size_t c = 0; c < std::max(g.size(), w.size()); ++c) {
            const formats::Cell& a = c < g.size() ? g[c] : formats::Cell{};
            const formats::Cell& b = c < w.size() ? w[c] : formats::Cell{};
            // The second test catches a cell present on one side only: {"a"} against {"a", empty}
            // differs at (0,1), although both cells there compare equal.
            if (!(a == b) || (c < g.size()) != (c < w.size()))
                return "(" + std::to_string(r) + "," + std::to_string(c) + "): " + got_label + " " +
                       formats::describe(a).substr(0, 80) + ", " + want_label + " " + formats::describe(b).substr(0, 80);
        }
    }
    return "";
}

}  // namespace testing_support
