#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>

namespace {
// "WxH" with both sides whole, positive pixel counts of a sensible size.
std::string ParseScreen(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return "expected WxH, e.g. 540x960: " + text;
    auto side = [](std::string_view s, int& out) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size() && out >= 1 && out <= 16384;
    };
    std::string_view all(text);
    if (!side(all.substr(0, x), width) || !side(all.substr(x + 1), height))
        return "expected WxH with sides from 1 to 16384 pixels: " + text;
    return {};
}
} // namespace

ParseResult ParseOptions(int argc, char** argv) {
    Options o;
    std::string screen;
    CLI::App cli{"Saw Fling: spin, let go, fly."};
    cli.set_version_flag("--version", std::string("sawfling ") + SAWFLING_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window (simulated input, 60 fps clock)");
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::PositiveNumber);
    cli.add_option("--data-dir", o.dataDir, "Save data directory (default: XDG data home)");
    cli.add_option("--log-file", o.logFile, "Also write the debug log to FILE");
    auto* autoplay = cli.add_option("--autoplay", o.autoplay,
                                    "Let the bot play N whole plays and print one JSON line each")
                         ->check(CLI::Range(1, 1000000));
    cli.add_option("--seed", o.seed, "Seed of the bot's choices (default 1)")
        ->check(CLI::NonNegativeNumber);
    auto* script =
        cli.add_option("--script", o.script,
                       "Play the touches of FILE: `<frame> <down|move|up> <x> <y>` lines, frame 0 "
                       "being the game scene's first")
            ->check(CLI::ExistingFile);
    cli.add_option("--record", o.record,
                   "Write the touches that reach the game to FILE as a --script (bottom-left "
                   "origin, screen pixels)");
    cli.add_option("--screen", screen, "Headless screen size in pixels (default 540x960)");
    cli.add_option("--screenshot", o.screenshot, "Windowed: write frame N as a PNG to FILE");
    cli.add_option("--screenshot-frame", o.screenshotFrame, "The frame --screenshot takes (1)")
        ->check(CLI::PositiveNumber);
    std::vector<std::string> settings;
    cli.add_option("--setting", settings,
                   "KEY=VALUE over the settings file and the environment (repeatable)");
    autoplay->excludes(script);
    try {
        cli.parse(argc, argv);
        if (!screen.empty()) {
            if (std::string error = ParseScreen(screen, o.screenWidth, o.screenHeight);
                !error.empty())
                throw CLI::ValidationError("--screen", error);
        }
        for (const std::string& kv : settings) {
            const size_t eq = kv.find('=');
            if (eq == std::string::npos || eq == 0)
                throw CLI::ValidationError("--setting", "expected KEY=VALUE: " + kv.substr(0, eq));
            o.settings[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
    } catch (const CLI::CallForHelp& e) {
        std::cout << cli.help();
        return {std::nullopt, 0};
    } catch (const CLI::CallForVersion& e) {
        std::cout << cli.version() << "\n";
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        std::cerr << "sawfling: " << e.what() << " (see --help)\n";
        return {std::nullopt, 2};
    }
    return {o, 0};
}
