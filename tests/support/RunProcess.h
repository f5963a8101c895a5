// Runs a program to its end and collects what it printed, for tests of the executable.
#pragma once

#include "tests/support/TempDir.h"

#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1; // -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);
