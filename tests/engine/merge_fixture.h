#pragma once
// Folders of input files for the merge tests.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/merge_options.h"
#include "formats/cell.h"
#include "support/failure_of.h"
#include "support/xlrd_read.h"

namespace engine_test {

// Sheets of a workbook, first sheet first.
using Book = std::vector<formats::Rows>;

// A text cell, and the empty cell, for tables of expected rows.
inline formats::Cell t(const std::string& s) { return s; }
inline const formats::Cell kEmpty{};

// Options with `set` applied to the defaults.
inline MergeOptions with(const std::function<void(MergeOptions&)>& set) {
    MergeOptions o;
    set(o);
    return o;
}

// Rows of text cells, compactly.
formats::Rows text_rows(std::initializer_list<std::initializer_list<const char*>> rows);

// Writes each workbook with python3-openpyxl (.xlsx) or python3-xlwt (.xls).
void write_books(const std::vector<std::pair<std::string, Book>>& books);
// The same from the JSON that make_books.py reads, for cells that a Book
// cannot describe (numbers with a number format).
void write_books_json(const std::string& json);
std::string json_string(const std::string& s);

// The message of the failure an action throws, or "(no failure)".
using testing_support::failure_of;

// "合并表.xls" in `dir`, read back with python3-xlrd.
std::vector<testing_support::XlrdSheet> output_of(const std::string& dir);
std::string output_path(const std::string& dir);

}  // namespace engine_test
