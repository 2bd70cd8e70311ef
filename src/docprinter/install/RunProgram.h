#pragma once

// Runs a program with an argument vector (never through a shell, so no
// argument is ever read as shell syntax) and collects what it printed.

#include <string>
#include <vector>

namespace kovira::docprinter {

struct ProgramResult {
    int exitCode = -1; // -1: could not be started or did not exit normally
    std::string output; // standard output and error together
};

ProgramResult RunProgram(const std::vector<std::string>& arguments);

} // namespace kovira::docprinter
