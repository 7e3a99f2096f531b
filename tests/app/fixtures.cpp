/*
 * Makes the tests' input files by composing a Python program as text and running it with the
 * system interpreter. Cell values and paths become Python expressions, the finished program goes
 * through the shell as one quoted argument, and a non-zero exit status turns into an exception.
 * The last two functions go the other way: they reduce a folder or a table to plain values that a
 * test can compare whole.
 */
#include "fixtures.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "formats/path.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

namespace fixtures {

namespace {

// A Python expression for any UTF-8 text, immune to quoting troubles.
std::string py_text(const std::string& utf8) {
    std::string hex;
    char digits[3];
    // The unsigned type matters: as a negative char, the byte 0xE5 would be sign-extended and come
    // out as "ff" instead of "e5".
    for (unsigned char c : utf8) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        hex += digits;
    }
    return "bytes.fromhex('" + hex + "').decode('utf-8')";
}

std::string py_cell(const formats::Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) return py_text(*text);
    if (const auto* number = std::get_if<double>(&cell)) {
        char buf[32];
        // Seventeen significant digits bring any finite double back unchanged. A whole number
        // loses its point, so 3.0 is written as 3.
        std::snprintf(buf, sizeof buf, "%.17g", *number);
        return buf;
    }
    return "None";
}

void run_python(const std::string& program) {
    int status = 0;
    // The program's stderr is folded into its output, so the exception carries Python's traceback.
    const std::string out =
        testing_support::run_command("/usr/bin/python3 -c " + testing_support::shell_quote(program) + " 2>&1", &status);
    if (status != 0) throw std::runtime_error("python failed: " + out);
}

}  // namespace

void write_workbooks(const std::map<std::string, formats::Rows>& books) {
    std::string program = "import openpyxl, xlwt\n";
    for (const auto& [path, rows] : books) {
        std::string literal = "[";
        for (const auto& row : rows) {
            literal += "[";
            for (const auto& cell : row) literal += py_cell(cell) + ",";
            literal += "],";
        }
        literal += "]";
        // A path ending in .xls fails this test, and whatever is not .xlsx is written by xlwt.
        const bool xlsx = path.ends_with(".xlsx");
        program += "rows = " + literal + "\n";
        if (xlsx) {
            program += "b = openpyxl.Workbook(); s = b.active\n"
                       "for r in rows: s.append(r)\n"
                       "b.save(" + py_text(path) + ")\n";
        } else {
            program += "b = xlwt.Workbook(encoding='utf-8'); s = b.add_sheet('Sheet1')\n"
                       "for i, r in enumerate(rows):\n"
                       "    for j, v in enumerate(r): s.write(i, j, v)\n"
                       "b.save(" + py_text(path) + ")\n";
        }
    }
    run_python(program);
}

void write_gbk(const std::string& path, const std::string& text) {
    run_python("open(" + py_text(path) + ", 'wb').write(" + py_text(text) + ".encode('gbk'))");
}

std::map<std::string, std::string> folder_contents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(formats::to_path(folder)))
        files[formats::from_path(entry.path().filename())] =
            testing_support::read_file(formats::from_path(entry.path()));
    return files;
}

std::vector<std::string> row_texts(const formats::Rows& rows) {
    std::vector<std::string> texts;
    for (const auto& row : rows) {
        std::string line = "[";
        // The separator goes before each cell but the first, and an empty row gives "[]".
        for (std::size_t i = 0; i < row.size(); ++i) line += (i ? ", " : "") + formats::describe(row[i]);
        texts.push_back(line + "]");
    }
    return texts;
}

}  // namespace fixtures
