// A password given once during a merge opens every later file it fits
// without asking again; files it does not fit still get their own question.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "crypto/encrypt_fixture.h"
#include "engine/excel_merge.h"
#include "engine/password_memory.h"
#include "formats/workbook_reader.h"
#include "support/temp_dir.h"
#include "xlsx/package_builder.h"

namespace {

// Answers by file: the passwords a person would type for it, in order.
class Person : public formats::PasswordSource {
public:
    std::map<std::string, std::vector<std::string>> answers;
    std::vector<std::pair<std::string, int>> asked;  // file name, refused so far

    Answer next_password(const std::string& path, int refused) override {
        const std::string name = path.substr(path.rfind('/') + 1);
        asked.emplace_back(name, refused);
        const auto& list = answers[name];
        if (static_cast<std::size_t>(refused) < list.size())
            return {formats::Password(list[static_cast<std::size_t>(refused)]), false};
        return {std::nullopt, true};
    }
};

TEST(PasswordMemory, APasswordTypedOnceServesTheLaterFilesItOpens) {
    testing_support::TempDir dir;
    const std::string zip = xlsx_test::one_number_package();
    using crypto_test::encrypt_standard;
    testing_support::write_file(dir / "a.xlsx", encrypt_standard(zip, u"工资", 128));
    testing_support::write_file(dir / "b.xlsx", encrypt_standard(zip, u"工资", 128));
    testing_support::write_file(dir / "c.xlsx", encrypt_standard(zip, u"客户", 128));

    Person person;
    // For c.xlsx the person first types the password that opened the others.
    person.answers = {{"a.xlsx", {"错的", "工资"}}, {"c.xlsx", {"工资", "客户"}}};
    PasswordMemory memory(&person);
    for (const char* name : {"a.xlsx", "b.xlsx", "c.xlsx"})
        EXPECT_EQ(formats::read_first_sheet(dir / name, {}, &memory), (formats::Rows{{7.0}})) << name;
    // b.xlsx opened from memory; for c.xlsx the person's repeat of a
    // password already tried was not tried again but counted as refused.
    const std::vector<std::pair<std::string, int>> expected = {
        {"a.xlsx", 0}, {"a.xlsx", 1}, {"c.xlsx", 0}, {"c.xlsx", 1}};
    EXPECT_EQ(person.asked, expected);
}

// A workbook whose password hash has millions of rounds keeps the merge for
// seconds: the progress says which file it is opening, and no more once that
// file is done.
TEST(SlowPassword, TheMergeSaysWhichFileItIsOpening) {
    testing_support::TempDir dir;
    const std::string zip = xlsx_test::one_number_package();
    using crypto_test::AgileHash;
    testing_support::write_file(dir / "1.xlsx", crypto_test::encrypt_agile(zip, u"VelvetSweatshop", AgileHash::Sha1));
    testing_support::write_file(dir / "2.xlsx",
                                crypto_test::encrypt_agile(zip, u"VelvetSweatshop", AgileHash::Sha1, 1'000'001));
    std::vector<std::tuple<std::size_t, std::size_t, std::string>> reports;
    excel_merge merge(dir.path(), {.progress = [&](std::size_t done, std::size_t total, const std::string& note) {
                          reports.emplace_back(done, total, note);
                      }});
    merge.workbook_merge(0);
    const std::vector<std::tuple<std::size_t, std::size_t, std::string>> expected = {
        {0, 2, ""}, {1, 2, ""}, {1, 2, "正在打开加密的“2.xlsx”，它的密码要算几秒钟"}, {2, 2, ""}};
    EXPECT_EQ(reports, expected);
}

}  // namespace
