#pragma once
// What every fuzz target demands of a reader, whatever the bytes: it returns
// rows of valid UTF-8 text or refuses with a std::runtime_error carrying a
// readable message. Anything else (another exception type, a crash, a hang,
// an absurd allocation) is a finding.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <variant>

#include "formats/cell.h"
#include "formats/text_decode.h"

namespace fuzzing {

[[noreturn]] inline void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz check failed: %s: %s\n", what, detail.c_str());
    std::abort();
}

inline void check_rows(const formats::Rows& rows) {
    for (const auto& row : rows)
        for (const auto& cell : row)
            if (const auto* text = std::get_if<std::string>(&cell); text && !formats::is_valid_utf8(*text))
                fail("cell text is not UTF-8", formats::utf8_lossy(*text));
}

inline void check_message(const std::runtime_error& e) {
    const std::string message = e.what();
    if (message.empty()) fail("empty failure message", "");
    if (!formats::is_valid_utf8(message)) fail("failure message is not UTF-8", formats::utf8_lossy(message));
}

// Runs `read` and applies both checks; other exception types escape and abort.
template <typename Read>
void run_reader(Read&& read) {
    try {
        check_rows(read());
    } catch (const std::runtime_error& e) {
        check_message(e);
    }
}

}  // namespace fuzzing
