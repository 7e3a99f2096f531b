#pragma once
// The passwords that opened files during one merge, offered first for every
// later file, so that a password given once serves all the files it opens.
#include <string>
#include <vector>

#include "formats/password.h"

class PasswordMemory : public formats::PasswordSource {
public:
    // `asker` is the caller's source (a prompt, a list); null when there is none.
    explicit PasswordMemory(formats::PasswordSource* asker) : asker_(asker) {}

    Answer next_password(const std::string& path, int refused) override;
    void opened(const std::string& path, const formats::Password& password) override;

private:
    bool known(const formats::Password& password) const;

    formats::PasswordSource* asker_;
    std::vector<formats::Password> known_;  // zeroed when the merge's memory dies
    std::string file_;
    std::size_t offered_ = 0;  // of `known_`, to the current file
    int skipped_ = 0;          // the asker's passwords that were known already, so not tried again
};
