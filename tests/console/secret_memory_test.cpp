// Passwords leave no copy in freed memory: not when many are given, not when
// one typed is long, not when the merge keeps many.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "console/arguments.h"
#include "console/password_prompt.h"
#include "engine/password_memory.h"
#include "support/freed_memory.h"

namespace {

constexpr std::string_view kMark = "#secret#";

std::string numbered(int i) { return std::string(kMark) + std::to_string(10 + i); }

// Standard input from a fixed buffer, which is no heap block: `line` again
// and again up to `size` bytes, then a Windows line end. One byte at a time,
// as the console's standard input, kept in step with C's, hands them over.
class FixedInput : public std::streambuf {
public:
    FixedInput(std::string_view line, std::size_t size) : end_(size + 2) {
        for (std::size_t i = 0; i < size; ++i) buffer_[i] = line[i % line.size()];
        buffer_[size] = '\r';
        buffer_[size + 1] = '\n';
    }

protected:
    int_type underflow() override {
        if (gptr() == egptr() && next_ < end_) {
            setg(buffer_ + next_, buffer_ + next_, buffer_ + next_ + 1);
            ++next_;
        }
        return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
    }

public:
    ~FixedInput() override { formats::wipe_memory(buffer_, sizeof buffer_); }

private:
    char buffer_[2048];
    std::size_t end_, next_ = 0;
};

TEST(SecretMemory, NoPasswordIsLeftInFreedMemory) {
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"forty --password arguments",
         [] {
             std::vector<std::string> args;
             args.reserve(82);
             args = {"/folder", "--xls"};
             for (int i = 0; i < 40; ++i) {
                 args.emplace_back("--password");
                 args.push_back(numbered(i));
             }
             auto parsed = console::parse_arguments(args);
             auto* request = std::get_if<console::MergeRequest>(&parsed);
             ASSERT_TRUE(request);
             EXPECT_EQ(request->passwords.size(), 40u);
             // What the console wipes itself once it is done with them.
             for (std::string& a : args) formats::wipe_memory(a.data(), a.size());
             for (std::string& p : request->passwords) formats::wipe_memory(p.data(), p.size());
         }},
        {"a typed password of 1,500 characters",
         [] {
             FixedInput input(kMark, 1500);
             std::streambuf* saved = std::cin.rdbuf(&input);
             const auto password = console::read_hidden_line();
             std::cin.rdbuf(saved);
             ASSERT_TRUE(password);
             EXPECT_EQ(password->text().size(), 1500u);
             EXPECT_EQ(password->text().substr(0, kMark.size()), kMark);
         }},
        {"forty passwords the merge remembers",
         [] {
             PasswordMemory memory(nullptr);
             for (int i = 0; i < 40; ++i) memory.opened("a.xlsx", formats::Password(numbered(i)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::FreedMemoryWatch watch(kMark);
        c.run();
        EXPECT_GT(watch.freed(), 0u);
        EXPECT_EQ(watch.found(), 0u);
    }
}

}  // namespace
