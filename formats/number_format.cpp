/*
 * Settles which number format code stands for an id: a defined code comes first, then a fixed
 * table, and an empty view means there is none to keep.
 */
#include "formats/number_format.h"

#include <algorithm>

namespace formats {

namespace {

struct Builtin {
    int id;
    std::string_view code;
};
// Ids without a row, such as 0 or 14, end as an empty view.
constexpr Builtin kBuiltins[] = {
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},  // "?\?" keeps the compiler from reading a trigraph
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

}  // namespace

// A returned `defined` still points into the caller's text, so that must outlive the result; table
// codes are literals and last.
std::string_view kept_format_code(int id, std::string_view defined) {
    // A general code returns empty at once, so id 2 does not fall back to "0.00".
    if (!defined.empty()) return is_general_code(defined) ? std::string_view{} : defined;
    const auto* it = std::find_if(std::begin(kBuiltins), std::end(kBuiltins), [&](const Builtin& b) { return b.id == id; });
    return it == std::end(kBuiltins) ? std::string_view{} : it->code;
}

}  // namespace formats
