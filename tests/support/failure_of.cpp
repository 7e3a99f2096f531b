/*
 * Runs an action and returns the message of a std::exception it throws; other thrown types pass
 * through.
 */
#include "support/failure_of.h"

#include <exception>

namespace testing_support {

std::string failure_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

}  // namespace testing_support
