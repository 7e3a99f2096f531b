// --password: each one given is tried on every encrypted workbook; with none
// and no terminal to ask at, an encrypted file fails the merge, naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/encrypt_fixture.h"
#include "run_program.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"
#include "xlsx/package_builder.h"

namespace {

using console_test::Outcome;
using console_test::run_program;

TEST(ConsolePassword, EachGivenPasswordIsTriedOnEveryEncryptedFile) {
    SKIP_WITHOUT_PYTHON_READERS();
    testing_support::TempDir dir;
    const std::string zip = xlsx_test::one_number_package();
    testing_support::write_file(dir / "工资表.xlsx", crypto_test::encrypt_standard(zip, u"工资2024", 128));
    testing_support::write_file(dir / "奖金.xlsx", crypto_test::encrypt_standard(zip, u"奖金", 128));
    const std::string folder = dir.path();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* error;  // a part of the message on standard error
    };
    const Case cases[] = {
        {{folder, "--xls"}, 1, "设有打开密码（已加密），无法读取"},
        {{folder, "--xls", "--password", "错的"}, 1, "的打开密码不正确，无法读取"},
        {{folder, "--sheets", "--password", "奖金", "--password", "工资2024"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size());
        const Outcome o = run_program(CONSOLE_BIN, c.args, "");
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("工资2024"), std::string::npos) << "a password in a message";
    }
    EXPECT_EQ(testing_support::read_with_xlrd(dir / "合并表.xls").size(), 2u);
    // A missing value is a usage error, not a password.
    EXPECT_EQ(run_program(CONSOLE_BIN, {folder, "--xls", "--password"}, "").status, 2);
}

}  // namespace
