#pragma once
// The passwords that opened files during one merge, offered first for every
// later file, so that a password given once serves all the files it opens.
#include <functional>
#include <string>
#include <vector>

#include "formats/password.h"

class PasswordMemory : public formats::PasswordSource {
public:
    // `asker` is the caller's source (a prompt, a list); null when there is none.
    // `slow` is told of each file whose passwords take seconds to check.
    explicit PasswordMemory(formats::PasswordSource* asker, std::function<void(const std::string& path)> slow = {})
        : asker_(asker), slow_(std::move(slow)) {}

    Answer next_password(const std::string& path, int refused) override;
    void opened(const std::string& path, const formats::Password& password) override;
    bool answers_unasked(const std::string& path, int refused) const override;
    void opening_slowly(const std::string& path) override;

private:
    bool known(const formats::Password& password) const;

    formats::PasswordSource* asker_;
    std::function<void(const std::string& path)> slow_;
    std::vector<formats::Password> known_;  // zeroed when the merge's memory dies
    std::string file_;
    std::size_t offered_ = 0;  // of `known_`, to the current file
    int skipped_ = 0;          // the asker's passwords that were known already, so not tried again
};
