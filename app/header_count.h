#pragma once
// The header-row count as typed into the window's entry.
#include <QString>

// The console and the window read this count by different rules, on purpose:
// each keeps the rule of its own front end. The console's prompt takes digits
// only and asks again on anything else, a sign or a blank included; the
// window's entry also takes a sign and blanks around the number, so that the
// negative form (keep only the last rows) can be typed there. The console
// takes that form through --header-rows, in ASCII digits. The prompt and the
// window take the decimal digits of any script.
//
// A decimal whole number with an optional sign and white space around it;
// any Unicode decimal digits count (full-width ones from Chinese input
// methods above all). Values beyond int saturate to INT_MAX / INT_MIN, which
// drop the same rows as the exact value would. Throws std::runtime_error with
// a message for the user on anything else.
int parse_header_count(const QString& text);
