/*
 * Reads workbooks through external Python scripts and turns their printed lines into sheets.
 * read_with_xlrd() and read_with_openpyxl() build a quoted command, run it with run_command() and
 * hand the output to parse_sheet_dump(), which splits each line at tabs and only then unescapes
 * the fields. Under Windows run_command() throws, so the readers do too.
 */
#include "support/xlrd_read.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A lone backslash at the end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        // Without another tab the length is still larger than the rest, so substr() stops at the
        // end of the line. Empty fields are kept: "a", tab, tab, "b" gives three parts.
        parts.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

// "yyyy-mm-dd hh:mm" gives DateTime and "h:mm" gives Time. The letter m can mean month or minute,
// so it decides nothing; a format with none of the tested letters counts as Date.
formats::DateKind kind_of_format(const std::string& fmt) {
    bool date = false, time = false;
    for (char c : fmt) {
        if (c == 'y' || c == 'Y' || c == 'd' || c == 'D') date = true;
        if (c == 'h' || c == 'H' || c == 's' || c == 'S') time = true;
    }
    if (date && time) return formats::DateKind::DateTime;
    return time ? formats::DateKind::Time : formats::DateKind::Date;
}

}  // namespace

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    // A single quote cannot appear inside single quotes, so it closes them, adds an escaped quote
    // and reopens them: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

#ifdef _WIN32
std::string run_command(const std::string& command, int*) {
    throw std::runtime_error(std::string(kNoPythonHere) + ": " + command);
}
#else
std::string run_command(const std::string& command, int* status) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::string out;
    char buf[65536];
    std::size_t got;
    while ((got = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
    // pclose() returns a wait status, not the exit code. A command ended by a signal has no exit
    // code and is reported as -1.
    const int rc = pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}
#endif

std::vector<XlrdSheet> read_with_xlrd(const std::string& path) {
    int status = 0;
    const std::string out =
        run_command("/usr/bin/python3 " + shell_quote(XLRD_DUMP) + " " + shell_quote(path) + " 2>&1", &status);
    // The command sends stderr into the same pipe, so `out` holds the script's complaint.
    if (status != 0) throw std::runtime_error("xlrd cannot read " + path + ": " + out);
    return parse_sheet_dump(out);
}

std::vector<XlrdSheet> read_with_openpyxl(const std::string& path, bool with_widths) {
    int status = 0;
    const std::string out = run_command("/usr/bin/python3 " + shell_quote(OPENPYXL_DUMP) + " " + shell_quote(path) +
                                            (with_widths ? "" : " --values") + " 2>&1",
                                        &status);
    if (status != 0) throw std::runtime_error("openpyxl cannot read " + path + ": " + out);
    return parse_sheet_dump(out);
}

// An S line starts a sheet, and the W and cell lines after it belong to that sheet, so an S line
// has to come first. Fields are read with at(), which throws std::out_of_range on a line that is
// too short.
std::vector<XlrdSheet> parse_sheet_dump(const std::string& out) {
    std::vector<XlrdSheet> sheets;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const auto f = split_tabs(line);
        if (f[0] == "S") {
            sheets.push_back({unescape(f.at(1)), {}, {}, {}});
            continue;
        }
        if (f[0] == "W") {
            sheets.back().column_widths[std::stoul(f.at(1))] = std::stoi(f.at(2));
            continue;
        }
        const auto r = std::stoul(f.at(1)), c = std::stoul(f.at(2));
        const std::string& kind = f.at(3);
        const std::string value = unescape(f.at(4));
        // Stays a default cell when the kind is none of those below.
        formats::Cell cell;
        if (kind == "s") cell = value;
        else if (kind == "n") cell = std::strtod(value.c_str(), nullptr);
        else if (kind == "b") cell = value == "1";
        else if (kind == "e") cell = formats::CellError{static_cast<formats::ErrorCode>(std::stoi(value))};
        else if (kind == "d")
            cell = formats::DateTime{std::strtod(value.c_str(), nullptr), kind_of_format(unescape(f.at(5)))};
        if (kind == "n" || kind == "d") sheets.back().number_formats[{r, c}] = unescape(f.at(5));
        auto& rows = sheets.back().rows;
        // Rows and cells grow on demand: a first cell at (2, 3) makes three rows, the first two
        // without cells, and gives the third four cells.
        if (rows.size() <= r) rows.resize(r + 1);
        if (rows[r].size() <= c) rows[r].resize(c + 1);
        rows[r][c] = std::move(cell);
    }
    return sheets;
}

}  // namespace testing_support
