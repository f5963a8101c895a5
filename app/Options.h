// The command line of the sawfling executable.
#pragma once

#include "engine/core/Result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// Ten hours at 60 frames a second: the most --frames and --screenshot-frame take (touch scripts
// have the same bound).
constexpr int64_t MAX_FRAMES = 2'160'000;

struct Options {
    bool headless = false;
    bool mute = false;             // no sound for this run, whatever the saved switch says
    std::optional<int64_t> frames; // stop after this many frames
    std::string dataDir;           // empty: the XDG data home
    std::string logFile;
    std::optional<int> autoplay; // whole plays for the bot
    uint64_t seed = 1;           // the bot's choices; the same seed plays the same game
    std::string script;          // a touch script to play instead of the bot
    std::string record;          // write the game's touches here as a touch script
    int screenWidth = 540;       // headless screen, pixels; in a window its size, in points
    int screenHeight = 960;
    bool screenGiven = false;    // --screen was on the command line
    std::string screenshot;      // windowed: write this frame as a PNG
    int64_t screenshotFrame = 1; // counted from 1
    // --setting KEY=VALUE, over the settings file and the environment.
    std::map<std::string, std::string> settings;
};

// Prints help, the version or a one-line error itself. Without options the program exits with
// the error's code: 0 after help or the version (no message), 2 for bad input.
Result<Options> ParseOptions(int argc, char** argv);
