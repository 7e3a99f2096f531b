/*
 * Translates error codes to their literals and back by scanning one shared table, and renders a
 * cell as text through a visitor with one overload per alternative of the variant.
 */
#include "formats/cell.h"

#include <array>
#include <cstdio>
#include <utility>

namespace formats {

namespace {
// Both lookups read this table, so a code without a row here neither prints its literal nor parses
// from it.
constexpr std::array<std::pair<ErrorCode, std::string_view>, 8> kErrors{{
    {ErrorCode::Null, "#NULL!"},
    {ErrorCode::DivZero, "#DIV/0!"},
    {ErrorCode::Value, "#VALUE!"},
    {ErrorCode::Ref, "#REF!"},
    {ErrorCode::Name, "#NAME?"},
    {ErrorCode::Num, "#NUM!"},
    {ErrorCode::NA, "#N/A"},
    {ErrorCode::GettingData, "#GETTING_DATA"},
}};
}  // namespace

std::string_view error_text(ErrorCode code) {
    for (const auto& [c, t] : kErrors)
        if (c == code) return t;
    return "#ERR";
}

// The match is exact, case included: "#n/a" fails, and `out` then keeps its old value.
bool error_from_text(std::string_view text, ErrorCode& out) {
    for (const auto& [c, t] : kErrors)
        if (t == text) {
            out = c;
            return true;
        }
    return false;
}

std::string describe(const Cell& c) {
    struct V {
        std::string operator()(std::monostate) const { return "empty"; }
        std::string operator()(const std::string& s) const { return "text \"" + s + "\""; }
        std::string operator()(double d) const {
            char buf[40];
            // Seventeen significant digits tell any two unequal doubles apart; 0.1 shows as
            // 0.10000000000000001.
            std::snprintf(buf, sizeof buf, "number %.17g", d);
            return buf;
        }
        std::string operator()(bool b) const { return b ? "TRUE" : "FALSE"; }
        std::string operator()(CellError e) const { return "error " + std::string(error_text(e.code)); }
        std::string operator()(DateTime d) const {
            // Indexed by the enum's value, so the order must follow DateKind: Time is 2 and picks
            // "time".
            static constexpr const char* kinds[] = {"date", "datetime", "time"};
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s %.17g", kinds[static_cast<int>(d.kind)], d.serial);
            return buf;
        }
    };
    return std::visit(V{}, c);
}

}  // namespace formats
