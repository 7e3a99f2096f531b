#pragma once
// Finding the password that opens a file: Excel's built-in one first, without
// asking, then whatever the caller's source gives.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "formats/crypto/secret.h"
#include "formats/password.h"

namespace formats::crypto {

// The password Excel itself uses for workbooks that are encrypted without the
// user ever choosing a password (protected structure, "read-only
// recommended"); Excel, and every reader that follows it, opens them silently.
inline constexpr const char* kExcelBuiltInPassword = "VelvetSweatshop";

// Calls `opens` with each candidate until it returns true. Throws the
// encrypted message when no candidate was offered, PasswordDeclined when the
// source's owner cancelled, and the wrong-password message when every one
// was refused.
void unlock(const std::string& name, PasswordSource* source, const std::function<bool(const Password&)>& opens);

// The same for a key that costs a long hash to derive: `derive` gives the key
// a candidate opens, or none. With two cores or more, the built-in password
// and the source's first candidate, when the source has it without asking
// anyone, are derived at once on two threads, so that a file opened with a
// given password costs about one derivation; `derive` must be safe to run on
// both. The answer is the sequential one: the built-in password wins when
// both open the file, and its failure is thrown first.
Secret unlock_key(const std::string& name, PasswordSource* source,
                  const std::function<std::optional<Secret>(const Password&)>& derive);

// The candidates tried since the last reset, and how many of them lay on the
// critical path: tried one after another, a pair tried at once counting
// once. For the tests and benches that check what a file costs.
struct UnlockTally {
    std::uint64_t tried = 0;
    std::uint64_t critical = 0;
};
UnlockTally unlock_tally();
void reset_unlock_tally();

}  // namespace formats::crypto
