// The command line of the sawfling executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Options {
    bool headless = false;
    std::optional<int64_t> frames; // stop after this many frames
    std::string dataDir;           // empty: the XDG data home
    std::string logFile;
};

struct ParseResult {
    std::optional<Options> options; // empty: exit with `exitCode` (help, version, bad input)
    int exitCode = 0;
};

// Prints help, the version or a one-line error itself; bad input gives exit code 2.
ParseResult ParseOptions(int argc, char** argv);
