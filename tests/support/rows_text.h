#pragma once
// Rows as tests compare and show them.
#include <string>

#include "formats/cell.h"

namespace testing_support {

// Without the empty cells that end a row and the empty rows that end the
// sheet: what writers leave out and readers give back in their own ways.
formats::Rows trimmed(formats::Rows rows);

// Every cell described, a line per row, for a failure message.
std::string show(const formats::Rows& rows);

// The first cell where two sheets differ, described under the two labels,
// or "" when they are equal (a cell present but empty counts as a difference).
std::string first_difference(const formats::Rows& got, const formats::Rows& want, const char* got_label = "got",
                             const char* want_label = "want");

}  // namespace testing_support
