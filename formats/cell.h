#pragma once
// The one value type that every reader yields and the writer consumes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace formats {

// BIFF error codes; the same numbers are used whatever file the error came from.
enum class ErrorCode : std::uint8_t {
    Null = 0x00,         // #NULL!
    DivZero = 0x07,      // #DIV/0!
    Value = 0x0F,        // #VALUE!
    Ref = 0x17,          // #REF!
    Name = 0x1D,         // #NAME?
    Num = 0x24,          // #NUM!
    NA = 0x2A,           // #N/A
    GettingData = 0x2B,  // #GETTING_DATA
};

// Text such as "#DIV/0!"; unknown codes give "#ERR".
std::string_view error_text(ErrorCode code);
// Parses "#DIV/0!" and friends; false when the text is no error literal.
bool error_from_text(std::string_view text, ErrorCode& out);

enum class DateKind : std::uint8_t { Date, DateTime, Time };

// A serial in the 1900 date system (1 = 1900-01-01, 60 = the phantom 1900-02-29).
struct DateTime {
    double serial = 0;
    DateKind kind = DateKind::Date;
    bool operator==(const DateTime&) const = default;
};

struct CellError {
    ErrorCode code = ErrorCode::NA;
    bool operator==(const CellError&) const = default;
};

// Empty, text (UTF-8), number, boolean, error or date/time.
using Cell = std::variant<std::monostate, std::string, double, bool, CellError, DateTime>;
using Row = std::vector<Cell>;
using Rows = std::vector<Row>;

// Text that the readers hold for one sheet, all cells together. Cells that
// refer to one shared string each get a copy of it, so without a bound a few
// kilobytes of such references could claim gigabytes.
inline constexpr std::size_t kMaxSheetTextBytes = std::size_t{512} << 20;

// The longest text one cell holds in Excel, .xls and .xlsx alike, in UTF-16
// code units.
inline constexpr std::size_t kMaxCellTextUnits = 32767;

inline bool is_empty(const Cell& c) { return std::holds_alternative<std::monostate>(c); }

// Human-readable form for test failure messages and debugging.
std::string describe(const Cell& c);

}  // namespace formats
