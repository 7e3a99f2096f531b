#pragma once
// Runs a program with its standard input fed from a pipe, as if typed.
#include <string>
#include <vector>

namespace console_test {

struct Outcome {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

Outcome run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input);

}  // namespace console_test
