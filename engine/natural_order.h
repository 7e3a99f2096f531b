#pragma once
// The order in which a folder's files are merged: the order a person reads
// names in, the same on every machine. A file system's own listing order is
// no order at all on most Linux file systems (hash order), and plain code
// point order puts "10月" before "2月".
#include <string>
#include <string_view>
#include <vector>

namespace engine_detail {

// Orders UTF-8 names so that numbers compare by value: runs of digits
// (ASCII or full-width) and runs of Chinese numerals (〇零一二两三四五六七八九
// 十百千, read as "十二" = 12 or "二〇二四" = 2024) alike, so that "2月" < "10月",
// "一月" < "十二月" and "一部" < "二部". A number sorts where the character
// "0" would, and every other character by its code point. Names that are
// still equal then (they differ only in leading zeros or in how a number is
// written: "01" and "1", "1" and "一") are ordered by their bytes, so that
// distinct names never compare equal and the order never depends on the
// order the names came in.
bool natural_less(std::string_view a, std::string_view b);

// Sorts names into that order. Each name is turned into a key once, rather
// than decoded again at every comparison: 1,000 names sort in about 0.2 ms
// (bench/order), where decoding at each comparison took twice as long.
void sort_naturally(std::vector<std::string>& names);

}  // namespace engine_detail
