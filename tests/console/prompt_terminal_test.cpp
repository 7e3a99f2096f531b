// The password prompt at a real terminal (a pty): nothing typed shows, and an
// answer typed ahead, while a wrong one is still being hashed, is kept for
// the prompt that follows.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "crypto/encrypt_fixture.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"
#include "xlsx/package_builder.h"

namespace {

// The console run on the slave side of a pty, as a person at a terminal
// would run it.
class Terminal {
public:
    explicit Terminal(const std::vector<std::string>& args) {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            std::vector<char*> argv{const_cast<char*>(CONSOLE_BIN)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(CONSOLE_BIN, argv.data());
            _exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && status_ < -1) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    bool started() const { return pid_ > 0; }

    // What the terminal showed up to `text` (true) or until the program
    // ended or a minute passed (false).
    bool wait_for(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        std::size_t at;
        while ((at = shown_.find(text, looked_)) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !read_some()) return false;
        }
        looked_ = at + text.size();
        return true;
    }
    void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

    // Everything shown until the program ended, and its exit status.
    int finish() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline && read_some()) {}
        // The terminal closes as the program exits: wait for that, unless
        // the minute passed first.
        if (std::chrono::steady_clock::now() >= deadline) kill(pid_, SIGKILL);
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    const std::string& shown() const { return shown_; }

private:
    bool read_some() {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return true;  // nothing yet: look again
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;  // the program has closed the terminal
        shown_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int status_ = -2;
    std::string shown_;
    std::size_t looked_ = 0;
};

TEST(PasswordPrompt, TypedAheadAnswerIsHiddenAndTaken) {
    testing_support::TempDir dir;
    const std::string zip = xlsx_test::one_number_package();
    testing_support::write_file(dir / "工资表.xlsx",
                                crypto_test::encrypt_agile(zip, u"工资2024", crypto_test::AgileHash::Sha512));
    Terminal terminal({dir.path(), "--xls"});
    ASSERT_TRUE(terminal.started());
    const std::string prompt = "请输入“工资表.xlsx”的打开密码：";
    ASSERT_TRUE(terminal.wait_for(prompt)) << terminal.shown();
    // A wrong answer, and the right one typed straight after it, before the
    // wrong one has been hashed.
    terminal.type("错的密码\r工资2024\r");
    ASSERT_TRUE(terminal.wait_for("密码不正确。")) << terminal.shown();
    ASSERT_TRUE(terminal.wait_for(prompt)) << terminal.shown();
    EXPECT_EQ(terminal.finish(), 0) << terminal.shown();
    EXPECT_NE(terminal.shown().find("合并表已经创建！"), std::string::npos) << terminal.shown();
    EXPECT_EQ(terminal.shown().find("错的密码"), std::string::npos) << terminal.shown();
    EXPECT_EQ(terminal.shown().find("工资2024"), std::string::npos) << terminal.shown();
    EXPECT_EQ(testing_support::read_with_xlrd(dir / "合并表.xls").at(0).rows, (formats::Rows{{7.0}}));
}

}  // namespace
