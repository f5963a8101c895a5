/*
 * Describes the command line to CLI11, parses it and returns either filled Options or an Error
 * with an exit code. Numbers and the screen size arrive as text in local strings and are converted
 * once cli.parse has returned. The conversions sit in the same try block and throw CLI11's own
 * ValidationError, so a bad number and an unknown flag end in the same handler. A number flag that
 * was not given is skipped, which leaves the default from Options in place.
 */
#include "app/Options.h"

#include "engine/core/EchoInput.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>

namespace {
// Outside text in an error stays short and on one line.
constexpr size_t MAX_ERROR_BYTES = 200;

// "WxH" with both sides whole, positive pixel counts of a sensible size.
std::string ParseScreen(const std::string& text, int& width, int& height) {
    // Splits at the first x: 540x960 gives 540 and 960, while 540x960x2 leaves "960x2" for the
    // height, which the side check refuses.
    const size_t x = text.find('x');
    if (x == std::string::npos) return "expected WxH, e.g. 540x960: " + EchoInput(text);
    // True only when the whole side is one number in range. An empty side, a leading space or a
    // plus sign fails in from_chars, and -5 parses but falls below 1.
    auto side = [](std::string_view s, int& out) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size() && out >= 1 && out <= 16384;
    };
    std::string_view all(text);
    if (!side(all.substr(0, x), width) || !side(all.substr(x + 1), height))
        return "expected WxH with sides from 1 to 16384 pixels: " + EchoInput(text);
    return {};
}

// A whole number from `low` to `high`, all of the text; anything else, an overflow included, is
// refused rather than pulled into range.
template <class T>
std::string ParseWhole(const std::string& text, T low, T high, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Each test catches a different input: ec an empty text or an overflow, ptr a tail as in
    // 12abc, and the bounds a number that parsed but lies outside. `out` may already hold that
    // number, so callers must not use it after an error.
    if (ec != std::errc() || ptr != end || out < low || out > high)
        return "expected a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", got " + EchoInput(text);
    return {};
}

// A path flag given as "" would quietly mean its default.
CLI::Validator NotEmpty() {
    return CLI::Validator(
        [](const std::string& value) {
            // CLI11 takes an empty string from a validator as a pass and any other text as the
            // error.
            return value.empty() ? std::string("must not be empty") : std::string();
        },
        "NOT EMPTY");
}
} // namespace

Result<Options> ParseOptions(int argc, char** argv) {
    Options o;
    // CLI11 keeps references to these and fills them during parse, so they must live until it
    // returns.
    std::string screen, frames, autoplay, seed, screenshotFrame;
    CLI::App cli{"Saw Fling: spin, let go, fly."};
    cli.set_version_flag("--version", std::string("sawfling ") + SAWFLING_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window (simulated input, 60 fps clock)");
    cli.add_flag("--mute", o.mute, "No sound for this run (the upgrade screen's switch is kept)");
    // Numbers are read as text and converted here, so that an overflow is an error and the
    // message stays short.
    auto* framesFlag =
        cli.add_option("--frames", frames, "Stop after N frames (1 to 2160000)")->type_name("N");
    cli.add_option("--data-dir", o.dataDir, "Save data directory (default: XDG data home)")
        ->check(NotEmpty());
    cli.add_option("--log-file", o.logFile, "Also write the debug log to FILE")->check(NotEmpty());
    auto* autoplayFlag =
        cli.add_option("--autoplay", autoplay,
                       "Let the bot play N whole plays and print one JSON line each")
            ->type_name("N");
    auto* seedFlag =
        cli.add_option("--seed", seed, "Seed of the bot's choices (default 1)")->type_name("S");
    auto* script =
        cli.add_option("--script", o.script,
                       "Play the touches of FILE: `<frame> <down|move|up> <x> <y>` lines, frame 0 "
                       "being the game scene's first")
            ->check(CLI::ExistingFile);
    cli.add_option("--record", o.record,
                   "Write the touches that reach the game to FILE as a --script (bottom-left "
                   "origin, screen pixels)");
    cli.add_option("--screen", screen, "Headless screen size in pixels (default 540x960)");
    cli.add_option("--screenshot", o.screenshot, "Windowed: write frame N as a PNG to FILE")
        ->check(NotEmpty());
    auto* screenshotFrameFlag =
        cli.add_option("--screenshot-frame", screenshotFrame, "The frame --screenshot takes (1)");
    std::vector<std::string> settings;
    cli.add_option("--setting", settings,
                   "KEY=VALUE over the settings file and the environment (repeatable)");
    // The bot and a script would both drive the touches, so parse refuses the two together.
    autoplayFlag->excludes(script);
    try {
        cli.parse(argc, argv);
        // ParseWhole has a single type for bounds and result, so `low`, `high` and `out` must
        // match exactly; hence int64_t{1} and uint64_t{0} below, and plain locals for the values
        // that end up in an optional.
        auto whole = [](CLI::Option* flag, const std::string& text, auto low, auto high,
                        auto& out) {
            if (flag->count() == 0) return;
            if (std::string error = ParseWhole(text, low, high, out); !error.empty())
                throw CLI::ValidationError(flag->get_name(), error);
        };
        int64_t frameCount = 0;
        whole(framesFlag, frames, int64_t{1}, MAX_FRAMES, frameCount);
        if (framesFlag->count() != 0) o.frames = frameCount;
        int plays = 0;
        whole(autoplayFlag, autoplay, 1, 1000000, plays);
        if (autoplayFlag->count() != 0) o.autoplay = plays;
        whole(seedFlag, seed, uint64_t{0}, UINT64_MAX, o.seed);
        whole(screenshotFrameFlag, screenshotFrame, int64_t{1}, MAX_FRAMES, o.screenshotFrame);
        if (!screen.empty()) {
            o.screenGiven = true;
            if (std::string error = ParseScreen(screen, o.screenWidth, o.screenHeight);
                !error.empty())
                throw CLI::ValidationError("--screen", error);
        }
        for (const std::string& kv : settings) {
            // Only the first = splits, so a=b=c sets a to "b=c", and a= sets it to an empty value.
            // A repeated key keeps its last value. The message quotes just what stands before the
            // =, or the whole text when there is none.
            const size_t eq = kv.find('=');
            if (eq == std::string::npos || eq == 0)
                throw CLI::ValidationError("--setting",
                                           "expected KEY=VALUE: " + EchoInput(kv.substr(0, eq)));
            o.settings[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests derive from CLI::ParseError too, so their handlers must stay
        // ahead of the general one, or they would be reported as bad input with code 2.
        std::cout << cli.help();
        return Error{"", 0};
    } catch (const CLI::CallForVersion& e) {
        std::cout << cli.version() << "\n";
        return Error{"", 0};
    } catch (const CLI::ParseError& e) {
        // CLI11's own messages quote the arguments as given, however long.
        Error error{EchoInput(e.what(), MAX_ERROR_BYTES) + " (see --help)", 2};
        std::cerr << "sawfling: " << error.message << "\n";
        return error;
    }
    return o;
}
