// The console front end: asks for a folder and a header-row count and merges
// the folder's .csv files; with arguments, runs one merge for a script.
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/arguments.h"
#include "console/console_text.h"
#include "console/password_prompt.h"
#include "console/folder_answer.h"
#include "console/header_count.h"
#include "engine/excel_merge.h"
#include "engine/front_end.h"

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
    std::vector<Password> given;
    given.reserve(r.passwords.size());
    for (const std::string& p : r.passwords) given.emplace_back(p);
    // A person is asked only when no password came with the command, so that
    // a script is never left waiting at a prompt.
    console::ConsolePasswords passwords(std::move(given), r.passwords.empty() && console::stdin_is_terminal());
    MergeOptions options = r.options;
    options.passwords = &passwords;
    // Only what keeps a merge for seconds is told, beside the messages.
    options.progress = [](std::size_t, std::size_t, const std::string& note) {
        if (!note.empty()) std::cerr << note << std::endl;
    };
    excel_merge merge(r.folder, options);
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
    // Not by changing the console's code page: that would outlast the program
    // and garble the output of the next one run in the same window.
    console::use_utf8_console();
    try {
        std::vector<std::string> args = console::utf8_arguments(argc, argv);
        if (args.empty()) {
            run_interactive();
            return 0;
        }
        auto parsed = console::parse_arguments(args);
        // Passwords are kept only inside the merge's own holders: the copies
        // made while reading the command line, and the command line itself
        // (which some systems show to other users), are zeroed.
        for (int i = 2; i < argc; ++i)
            if (std::string_view(argv[i - 1]) == "--password") wipe_memory(argv[i], std::strlen(argv[i]));
        for (std::string& a : args) wipe_memory(a.data(), a.size());
        if (auto* request = std::get_if<console::MergeRequest>(&parsed)) {
            struct WipeLater {
                std::vector<std::string>& list;
                ~WipeLater() {
                    for (std::string& p : list) wipe_memory(p.data(), p.size());
                }
            } wipe_later{request->passwords};
            run_request(*request);
            return 0;
        }
        if (std::holds_alternative<console::HelpRequest>(parsed)) {
            std::cout << console::usage_text();
            return 0;
        }
        if (const auto* bad = std::get_if<console::BadArguments>(&parsed)) {
            // The mistake stays in sight: the usage is one flag away, not in front of it.
            std::cerr << bad->reason << "\n用 -h 查看用法" << std::endl;
            return 2;
        }
        return 0;
    } catch (const SheetLimitError& e) {
        std::cout << std::flush;
        // The way out a script can take: the flag that lifts the limit.
        std::cerr << e.what() << (e.lifted_by_xlsx() ? "；保存为 .xlsx（--xlsx）可以避开这个上限" : "") << std::endl;
        return 1;
    } catch (const std::exception& e) {
        std::cout << std::flush;
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
