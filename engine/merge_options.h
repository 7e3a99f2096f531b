#pragma once
// How one merge is run, beyond its folder and header-row count. A plain
// aggregate, so that callers name only the fields they set.
#include <cstddef>
#include <functional>

#include "formats/password.h"

struct MergeOptions {
    // Told (files done, files total) on the merging thread: once with
    // (0, total) as soon as the input files are known, then after each file.
    // Empty: nothing is reported. The front end decides what to show.
    std::function<void(std::size_t done, std::size_t total)> progress;

    // Asked, on the merging thread, for the password of an encrypted workbook
    // that Excel's built-in password does not open. Null: such a workbook
    // fails the merge as encrypted. Passwords that opened a file are kept
    // until the merge ends and tried first on every later file, so one typed
    // once is not asked for again; then they are zeroed. Not owned.
    formats::PasswordSource* passwords = nullptr;
};
