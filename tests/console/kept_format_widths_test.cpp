// Numbers merged with --keep-formats show whole, not as "###": LibreOffice
// prints the merged .xls and .xlsx to PDF, and the text it printed holds
// every value as its format shows it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

namespace {

using testing_support::run_command;
using testing_support::shell_quote;

// Text ending in a line break gives no extra empty line, so "a\nb\n" becomes two lines. The exact
// count checked in the test relies on this.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What LibreOffice prints of a workbook, word by word.
std::set<std::string> printed_words(const testing_support::TempDir& dir, const std::string& name) {
    int status = 0;
    // Both "合并表.xls" and "合并表.xlsx" print to "合并表.pdf". The command therefore removes the PDF once
    // its text is read, or the second round could read what the first one printed. HOME points
    // into the temporary folder, which keeps the office profile out of the user's own.
    const std::string pdf = shell_quote(name.substr(0, name.rfind('.')) + ".pdf");  // what soffice prints to
    const std::string text = run_command("cd " + shell_quote(dir.path()) + " && HOME=" + shell_quote(dir / "home") +
                                             " soffice --headless --convert-to pdf " + shell_quote(name) +
                                             " >/dev/null 2>&1 && pdftotext " + pdf + " - && rm -f " + pdf,
                                         &status);
    EXPECT_EQ(status, 0) << name;
    std::set<std::string> words;
    std::istringstream in(text);
    // Splits at white space, so a shown value can be found only if it holds no space itself.
    for (std::string word; in >> word;) words.insert(word);
    return words;
}

TEST(KeptFormatWidths, EveryValueShowsWholeInLibreOffice) {
    SKIP_WITHOUT_PYTHON_READERS();
    if (run_command("command -v soffice && command -v pdftotext").empty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext (poppler-utils) is not installed: the widths are not "
                        "checked as a spreadsheet shows them";
    testing_support::TempDir dir;
    int status = 0;
    const std::vector<std::string> shown =
        lines_of(run_command("/usr/bin/python3 " + shell_quote(SOURCE_DIR "/tests/console/kept_formats_table.py") +
                                 " " + shell_quote(dir / "格式.xlsx"),
                             &status));
    ASSERT_EQ(status, 0);
    // Without a fixed count, a table script that printed fewer values would quietly weaken the
    // test: the loop below checks just the lines it is given. Adding or removing a value in the
    // script means changing this number.
    ASSERT_EQ(shown.size(), 67u);
    for (const bool xlsx : {false, true}) {
        const std::string output = xlsx ? "合并表.xlsx" : "合并表.xls";
        SCOPED_TRACE(output);
        std::vector<std::string> args = {dir.path(), "--xls", "--keep-formats"};
        if (xlsx) args.push_back("--xlsx");
        ASSERT_EQ(console_test::run_program(CONSOLE_BIN, args, "").status, 0);
        const std::set<std::string> words = printed_words(dir, output);
        for (const std::string& word : words) EXPECT_EQ(word.find("###"), std::string::npos) << word;
        // Compares with whole words, so "12" is not found inside "123".
        for (const std::string& text : shown) EXPECT_TRUE(words.count(text)) << text;
    }
}

}  // namespace
