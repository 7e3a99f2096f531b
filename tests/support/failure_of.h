#pragma once
// Lets a test compare the message a failure carries, and name it when an
// action that should succeed fails.
#include <functional>
#include <string>

namespace testing_support {

// The message of the exception `action` throws, or "(no failure)".
std::string failure_of(const std::function<void()>& action);

}  // namespace testing_support
