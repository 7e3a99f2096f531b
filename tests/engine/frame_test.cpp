#include <gtest/gtest.h>

#include "engine/excel_merge.h"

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
