#include <gtest/gtest.h>

#include "engine/excel_merge.h"
#include "support/temp_dir.h"

// Extension and join rules decide which files a merge even looks at.
TEST(Frame, ExtensionRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.xls", ".xls"}, {"a.b.xlsx", ".xlsx"}, {".xls", ""}, {"..xls", ""}, {"a", ""},
        {"A.XLS", ".XLS"}, {"a.", "."},          {"~$b.xlsx", ".xlsx"},
    };
    for (const auto& [name, ext] : cases) EXPECT_EQ(name_extension(name), ext) << name;
}

TEST(Frame, JoinRule) {
    EXPECT_EQ(join_folder("", "合并表.xls"), "合并表.xls");
    EXPECT_EQ(join_folder("/d", "x"), "/d/x");
    EXPECT_EQ(join_folder("/d/", "x"), "/d/x");
}

TEST(Frame, NoFolderFailsAtConstruction) {
    EXPECT_THROW(excel_merge(std::nullopt), std::runtime_error);
    const excel_merge m(std::string("/tmp/x"));
    EXPECT_EQ(m._save_path, "/tmp/x/合并表.xls");
}

// Progress counts files, starting at (0, total) before the first is read and
// stopping at the file that fails.
TEST(Frame, ProgressCountsFilesDone) {
    using Reports = std::vector<std::pair<std::size_t, std::size_t>>;
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;
        Reports reports;
        bool fails;
    } cases[] = {
        {"three good files", {{"a.csv", "h\n1\n"}, {"b.csv", "h\n2\n"}, {"c.csv", "h\n3\n"}},
         {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, false},
        {"a file that fails", {{"a.csv", "h\n\"never closed\n"}}, {{0, 1}}, true},
        {"no input at all", {{"a.txt", "h\n"}}, {}, true},
    };
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        for (const auto& [name, text] : c.files) testing_support::write_file(dir / name, text);
        Reports reports;
        excel_merge merge(dir.path(), {.progress = [&](std::size_t done, std::size_t total) {
                                           reports.emplace_back(done, total);
                                       }});
        if (c.fails) {
            EXPECT_ANY_THROW(merge.workbook_csv_merge(1)) << c.what;
        } else {
            EXPECT_NO_THROW(merge.workbook_csv_merge(1)) << c.what;
        }
        EXPECT_EQ(reports, c.reports) << c.what;
    }
}
