// The console front end: asks for a folder and a header-row count and merges
// the folder's .csv files; with arguments, runs one merge for a script.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "console/arguments.h"
#include "console/folder_answer.h"
#include "console/header_count.h"
#include "engine/excel_merge.h"

#ifdef _WIN32
#include <windows.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// One answer without its line end ("\n" or "\r\n"), otherwise as typed. A
// last line without a line end still counts; no line at all is a failure.
std::string read_answer(const char* missing) {
    std::string line;
    if (!std::getline(std::cin, line) && line.empty()) throw std::runtime_error(missing);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void ask(const char* prompt) {
    std::cout << prompt << std::flush;
}

void run_interactive() {
    ask("请输入合并文件地址：");
    const std::string folder = console::typed_folder(read_answer("没有读到合并文件地址：输入已经结束"));
    int header_rows = 0;
    for (;;) {
        ask("请输入标题行数（数值1-9,例如标题一行就输入1）：");
        if (const auto value = console::parse_header_count(read_answer("没有读到标题行数：输入已经结束"))) {
            header_rows = *value;
            break;
        }
        std::cout << "请输入数字，谢谢。" << std::endl;
    }
    excel_merge(folder).workbook_csv_merge(header_rows);
}

void run_request(const console::MergeRequest& r) {
    excel_merge merge(r.folder);
    switch (r.kind) {
        case console::MergeKind::Csv: merge.workbook_csv_merge(r.header_rows); break;
        case console::MergeKind::Xls: merge.workbook_merge(r.header_rows); break;
        case console::MergeKind::Sheets: merge.workbook_sheets_merge(); break;
        case console::MergeKind::Xml: merge.workbook_xml_merge(r.header_rows); break;
    }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Every input file is read into buffers of a few megabytes that are freed
    // before the next one. Taking them from the heap and keeping a little
    // freed memory for reuse, instead of mapping fresh pages for each file,
    // saves time at the cost of at most 16 MB held back.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
#ifdef _WIN32
    // Our text is UTF-8 throughout; the console must show and send it as such.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
#endif
    try {
        if (argc <= 1) {
            run_interactive();
            return 0;
        }
        const auto parsed = console::parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
        if (std::holds_alternative<console::HelpRequest>(parsed)) {
            std::cout << console::usage_text();
            return 0;
        }
        if (const auto* bad = std::get_if<console::BadArguments>(&parsed)) {
            std::cerr << bad->reason << "\n\n" << console::usage_text();
            return 2;
        }
        run_request(std::get<console::MergeRequest>(parsed));
        return 0;
    } catch (const std::exception& e) {
        std::cout << std::flush;
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
