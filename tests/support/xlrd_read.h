#pragma once
// Reads a workbook back through python3-xlrd, an independent reader, so that
// tests never judge our writer by our own reader alone.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "formats/cell.h"

namespace testing_support {

struct XlrdSheet {
    std::string name;
    formats::Rows rows;  // trimmed: each row to its last value, the sheet to its last row
    // The number format of each number and date cell, by (row, column).
    std::map<std::pair<std::size_t, std::size_t>, std::string> number_formats;
    // Columns with a width of their own, in 1/256 of a digit.
    std::map<std::size_t, int> column_widths;
};

// Throws std::runtime_error carrying xlrd's complaint when it cannot open the file.
std::vector<XlrdSheet> read_with_xlrd(const std::string& path);

// The same through python3-openpyxl, for .xlsx files; `with_widths` reads
// the column widths too, in openpyxl's slower full mode.
std::vector<XlrdSheet> read_with_openpyxl(const std::string& path, bool with_widths = true);

// The sheets of the lines tests/support/xlrd_dump.py prints.
std::vector<XlrdSheet> parse_sheet_dump(const std::string& dump);

// Whether the python3 readers can be run: not in the Windows build, whose
// tests run under Wine without them.
#ifdef _WIN32
inline constexpr bool kPythonReaders = false;
#else
inline constexpr bool kPythonReaders = true;
#endif
inline constexpr const char* kNoPythonHere = "python3 and its readers are Linux tools, not run under Windows";

// At the start of a test (or its fixture's SetUp) that reads back through python3.
#define SKIP_WITHOUT_PYTHON_READERS() \
    if (!testing_support::kPythonReaders) GTEST_SKIP() << testing_support::kNoPythonHere

// Runs a shell command and returns its standard output; `status` gets the exit code.
std::string run_command(const std::string& command, int* status = nullptr);

// Single-quotes a string for /bin/sh.
std::string shell_quote(const std::string& s);

}  // namespace testing_support
