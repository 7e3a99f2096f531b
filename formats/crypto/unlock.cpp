/*
 * Tries passwords against a file until one opens it, and counts the tries in two process-wide
 * counters. Both entry points start with the built-in password and leave further candidates to
 * ask_on, which passes the source a rising count of refusals. unlock_key may fetch the source's
 * first answer early; it is then either tried beside the built-in password or handed to ask_on, so
 * the source is not asked for it twice.
 */
#include "formats/crypto/unlock.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "formats/crypto/cores.h"
#include "formats/crypto/crypto_errors.h"

namespace formats::crypto {

namespace {

std::atomic<std::uint64_t> g_tried{0}, g_critical{0};

// Counts one step of the critical path that tries `candidates` at once.
void step(std::uint64_t candidates) {
    g_tried += candidates;
    ++g_critical;
}

// The source's candidates from `refused` on, the first of them perhaps taken
// already; the key of the first that opens the file.
template <class Key, class Try>
Key ask_on(const std::string& name, PasswordSource* source, const Try& try_one, int refused,
           std::optional<PasswordSource::Answer> taken) {
    if (!source) fail_encrypted(name);
    for (;; ++refused) {
        PasswordSource::Answer answer = taken ? std::move(*taken) : source->next_password(name, refused);
        // A moved-from optional still counts as engaged, so without the reset the next round would
        // reuse the spent answer instead of asking.
        taken.reset();
        if (!answer.password) {
            if (answer.cancelled) fail_declined(name);
            // Zero refusals means the source offered nothing at all; the built-in password's
            // failure is not counted.
            if (refused == 0) fail_encrypted(name);
            fail_wrong_password(name);
        }
        step(1);
        if (auto key = try_one(*answer.password)) {
            source->opened(name, *answer.password);
            return std::move(*key);
        }
    }
}

struct Outcome {
    std::optional<Secret> key;
    std::exception_ptr failure;
};

// Keeps an exception as a value: one escaping the thread's function, or unwinding past the
// unjoined thread, would end the process.
Outcome attempt(const std::function<std::optional<Secret>(const Password&)>& derive, const Password& password) {
    Outcome out;
    try {
        out.key = derive(password);
    } catch (...) {
        out.failure = std::current_exception();
    }
    return out;
}

}  // namespace

UnlockTally unlock_tally() { return {g_tried.load(), g_critical.load()}; }

void reset_unlock_tally() {
    g_tried = 0;
    g_critical = 0;
}

void unlock(const std::string& name, PasswordSource* source, const std::function<bool(const Password&)>& opens) {
    step(1);
    if (opens(Password(kExcelBuiltInPassword))) return;
    const auto as_key = [&](const Password& p) { return opens(p) ? std::optional<bool>(true) : std::nullopt; };
    ask_on<bool>(name, source, as_key, 0, std::nullopt);
}

Secret unlock_key(const std::string& name, PasswordSource* source,
                  const std::function<std::optional<Secret>(const Password&)>& derive) {
    std::optional<PasswordSource::Answer> taken;
    if (source && usable_cores() >= 2 && source->answers_unasked(name, 0)) taken = source->next_password(name, 0);
    if (taken && taken->password) {
        step(2);
        Outcome built_in;
        std::thread beside;
        try {
            beside = std::thread([&] { built_in = attempt(derive, Password(kExcelBuiltInPassword)); });
        } catch (const std::system_error&) {
            built_in = attempt(derive, Password(kExcelBuiltInPassword));
        }
        Outcome given = attempt(derive, *taken->password);
        // The thread writes built_in, so it may be read only after the join.
        if (beside.joinable()) beside.join();
        // The order of these checks gives the sequential result: a failure of the given password
        // is dropped when the built-in one opens the file.
        if (built_in.failure) std::rethrow_exception(built_in.failure);
        if (built_in.key) return std::move(*built_in.key);
        if (given.failure) std::rethrow_exception(given.failure);
        if (given.key) {
            source->opened(name, *taken->password);
            return std::move(*given.key);
        }
        // Starts at 1 because the source's first candidate has just been refused.
        return ask_on<Secret>(name, source, derive, 1, std::nullopt);
    }
    step(1);
    if (auto key = derive(Password(kExcelBuiltInPassword))) return std::move(*key);
    return ask_on<Secret>(name, source, derive, 0, std::move(taken));
}

}  // namespace formats::crypto
