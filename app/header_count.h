#pragma once
// The header-row count as typed into the window's entry.
#include <QString>

// A decimal whole number with an optional sign and white space around it;
// any Unicode decimal digits count (full-width ones from Chinese input
// methods above all). Values beyond int saturate to INT_MAX / INT_MIN, which
// drop the same rows as the exact value would. Throws std::runtime_error with
// a message for the user on anything else.
int parse_header_count(const QString& text);
