#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <iostream>

ParseResult ParseOptions(int argc, char** argv) {
    Options o;
    CLI::App cli{"Saw Fling: spin, let go, fly."};
    cli.set_version_flag("--version", std::string("sawfling ") + SAWFLING_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window (simulated input, 60 fps clock)");
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::PositiveNumber);
    cli.add_option("--data-dir", o.dataDir, "Save data directory (default: XDG data home)");
    cli.add_option("--log-file", o.logFile, "Also write the debug log to FILE");
    try {
        cli.parse(argc, argv);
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
