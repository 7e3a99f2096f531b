/*
 * Turns tables of cells into workbook files and locates the merged result for reading back. A list
 * of books is nested into JSON text, which goes through a temporary file to the standard input of
 * a Python script that writes the workbooks. Reading back starts from the folder that was merged,
 * so a merge must have run there first.
 */
#include "merge_fixture.h"

#include <cstdio>
#include <stdexcept>
#include <variant>

#include "support/temp_dir.h"

namespace engine_test {

std::string json_string(const std::string& s) {
    std::string out = "\"";
    // Unsigned, because UTF-8 bytes above 0x7f could be negative as plain char and would then pass
    // the control character test below.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

namespace {

std::string json_cell(const formats::Cell& c) {
    if (const auto* s = std::get_if<std::string>(&c)) return json_string(*s);
    // Fixed at six decimals: 3.5 becomes 3.500000, and 0.0000001 would become 0.000000.
    if (const auto* d = std::get_if<double>(&c)) return std::to_string(*d);
    if (const auto* b = std::get_if<bool>(&c)) return *b ? "true" : "false";
    // Any other kind of cell, not just an empty one, ends up as null.
    return "null";
}

template <typename T, typename F>
std::string json_list(const std::vector<T>& items, F each) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += each(items[i]);
    }
    return out + "]";
}

}  // namespace

formats::Rows text_rows(std::initializer_list<std::initializer_list<const char*>> rows) {
    formats::Rows out;
    for (const auto& r : rows) {
        out.emplace_back();
        // The pointers must not be null; "" gives a text cell of length zero, not kEmpty.
        for (const char* f : r) out.back().emplace_back(std::string(f));
    }
    return out;
}

void write_books(const std::vector<std::pair<std::string, Book>>& books) {
    const std::string json = json_list(books, [](const std::pair<std::string, Book>& b) {
        const std::string sheets = json_list(b.second, [](const formats::Rows& rows) {
            return json_list(rows, [](const formats::Row& row) { return json_list(row, json_cell); });
        });
        return "{\"path\":" + json_string(b.first) + ",\"sheets\":" + sheets + "}";
    });
    write_books_json(json);
}

void write_books_json(const std::string& json) {
    testing_support::TempDir tmp("books");
    testing_support::write_file(tmp / "books.json", json);
    int status = 0;
    // Error output is joined to the normal output so that the exception below carries the script's
    // own message.
    const std::string out = testing_support::run_command(
        "/usr/bin/python3 " + testing_support::shell_quote(SOURCE_DIR "/tests/engine/make_books.py") + " < " +
            testing_support::shell_quote(tmp / "books.json") + " 2>&1",
        &status);
    if (status != 0) throw std::runtime_error("make_books.py failed: " + out);
}

std::string output_path(const std::string& dir) { return dir + "/合并表.xls"; }

std::vector<testing_support::XlrdSheet> output_of(const std::string& dir) {
    return testing_support::read_with_xlrd(output_path(dir));
}

}  // namespace engine_test
