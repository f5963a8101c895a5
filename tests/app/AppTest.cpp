// The executable as a user and the tools meet it: flags, exit codes, the log file and a save
// file that cannot be read.
#include "tests/support/RunProcess.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {
// Runs the built executable as a child process, so the tests judge it only by what a caller could
// see: exit code, output streams and files.
ProcessResult RunGame(const std::vector<std::string>& args) {
    return RunProcess(SAWFLING_EXE, args);
}
} // namespace

TEST(App, HelpAndVersionExitZero) {
    ProcessResult help = RunGame({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("--headless"));
    ProcessResult version = RunGame({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.out, HasSubstr("sawfling "));
}

TEST(App, BadFlagsGetOneShortLineAndExitCodeTwo) {
    // Under the system's limit for one argument (128 KiB).
    const std::string huge(100 * 1024, '7');
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds: a parser that
    // wrapped would take it for seed 0. The lone "--frames" checks a flag whose value is missing
    // altogether.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--nonsense"},
          {"--frames", "ten"},
          {"--frames", "-3"},
          {"--frames"},
          // Out of range, not pulled into it: a run for ever, or the largest seed.
          {"--frames", "99999999999999999999"},
          {"--frames", "2160001"},
          {"--seed", "18446744073709551616"},
          {"--seed", "-1"},
          {"--screenshot-frame", "0"},
          {"--autoplay", "0"},
          // An empty path would quietly mean the default one.
          {"--data-dir", ""},
          {"--log-file", ""},
          // Echoed input is cut short.
          {"--frames", huge},
          {"--" + huge},
          {"--screen", huge}}) {
        // Cut to 20 characters because some arguments are 100 KiB long; the size check is for the
        // cases that have a flag and no value.
        SCOPED_TRACE(args[0].substr(0, 20) + (args.size() > 1 ? " " + args[1].substr(0, 20) : ""));
        ProcessResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2);
        // Exactly one newline means one finished line. The 300-byte limit below then shows that a
        // 102400-character argument was not echoed whole.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 500);
        EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 500);
    }
}

// A refused start leaves nothing behind: no data directory, no log file.
TEST(App, InputIsCheckedBeforeAnythingIsMadeOnDisk) {
    TempDir dir;
    // The file exists and can be read, so the --script case has to be refused for what the file
    // says.
    WriteFile(dir.File("bad.txt"), "0 hop 1 2\n");
    for (std::vector<std::string> extra : {std::vector<std::string>{"--setting", "ads_fill_rate=2"},
                                           {"--setting", "no_such_key=1"},
                                           {"--script", dir.File("bad.txt")}}) {
        SCOPED_TRACE(extra[1]);
        // The save directory and the log file are paths not yet there, so finding either
        // afterwards would mean that start-up made it before it had checked the input.
        std::vector<std::string> args{"--headless",       "--frames",       "1",
                                      "--data-dir",       dir.File("save"), "--log-file",
                                      dir.File("log.txt")};
        args.insert(args.end(), extra.begin(), extra.end());
        ProcessResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("save")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("log.txt")));
    }
}

// A bad settings file is exit 1, a bad --setting a usage error (2), whatever else is given.
TEST(App, SettingsErrorsExitByWhereTheFaultIs) {
    TempDir dir;
    // One start: the settings file's text, the extra flags, the exit code due, and the pieces of
    // text that must all appear in the single error line.
    struct Case {
        const char* file;
        std::vector<std::string> flags;
        int exitCode;
        std::vector<std::string> mentions;
    };
    const std::string settingsFile = dir.File("config/sawfling/settings.json");
    // 1e400 overflows a double; 1e39 fits a double but not a float, which ends near 3.4e38. The
    // last two rows show how blame moves: a minimum of 3 in the file alone is the file's fault
    // (1), but with --setting ads_latency_max=2 the clash of 3 with 2 is put on the flag (2), and
    // the message names the flag's key.
    const Case cases[] = {
        {R"({"ads_latency_max": 1e400})", {}, 1, {settingsFile, "ads_latency_max"}},
        {R"({"ads_latency_max": 1e400})", {"--setting", "ads_fill_rate=0.5"}, 1, {settingsFile}},
        {R"({"ads_fill_rate": 0.5})",
         {"--setting", "ads_latency_min=1e39"},
         2,
         {"ads_latency_min"}},
        {R"({"nonsense": 1})", {"--setting", "ads_fill_rate=x"}, 2, {"ads_fill_rate"}},
        {R"({"ads_latency_min": 3})", {}, 1, {"ads_latency_min"}},
        {R"({"ads_latency_min": 3})", {"--setting", "ads_latency_max=2"}, 2, {"ads_latency_max"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::create_directories(dir.File("config/sawfling"));
        WriteFile(settingsFile, c.file);
        // env takes the leading NAME=value as a variable for the command after it, so the game
        // reads this test's settings file while the test process keeps its own environment.
        std::vector<std::string> args{"XDG_CONFIG_HOME=" + dir.File("config"),
                                      SAWFLING_EXE,
                                      "--headless",
                                      "--frames",
                                      "1",
                                      "--data-dir",
                                      dir.File("save")};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        ProcessResult r = RunProcess("/usr/bin/env", args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        for (const std::string& m : c.mentions) EXPECT_THAT(r.err, HasSubstr(m));
        // Holds for both exit codes: settings are judged before the data directory is made.
        EXPECT_FALSE(std::filesystem::exists(dir.File("save")));
    }
}

TEST(App, HeadlessRunEndsCleanlyAndCreatesTheStore) {
    TempDir dir;
    ProcessResult r = RunGame({"--headless", "--frames", "30", "--data-dir", dir.File("save")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("save/prefs.sqlite3")));
}

TEST(App, CorruptStoreStopsStartUpNamingTheFileAndKeepsItAsItWas) {
    TempDir dir;
    // An SQLite database begins with a fixed text header, so a file of 4096 equal bytes cannot
    // pass for one.
    std::string garbage(4096, '\x5a');
    WriteFile(dir.File("prefs.sqlite3"), garbage);
    ProcessResult r = RunGame({"--headless", "--frames", "5", "--data-dir", dir.Path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr(dir.File("prefs.sqlite3")));
    // Compared byte for byte: start-up must neither repair nor replace a store it cannot read, as
    // the player's save may still be recoverable.
    EXPECT_EQ(ReadFile(dir.File("prefs.sqlite3")), garbage);
}

TEST(App, LogFileGetsOneLevelAndMessageLinePerEntry) {
    TempDir dir;
    ProcessResult r = RunGame({"--headless", "--frames", "1", "--data-dir", dir.Path(),
                               "--log-file", dir.File("log.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string file = ReadFile(dir.File("log.txt"));
    EXPECT_THAT(file, ::testing::StartsWith("info sawfling "));
    // The whole file is looked for as one block, so a line that went to stderr alone, in between
    // the logged ones, would fail this too.
    EXPECT_THAT(r.err, HasSubstr(file)) << "stderr carries the same lines";
}

TEST(App, AStoreThatCannotBeOpenedIsReportedInTheLogFileToo) {
    TempDir dir;
    WriteFile(dir.File("prefs.sqlite3"), std::string(4096, '\x5a'));
    ProcessResult r = RunGame({"--headless", "--frames", "1", "--data-dir", dir.Path(),
                               "--log-file", dir.File("log.txt")});
    EXPECT_EQ(r.exitCode, 1);
    // StartsWith makes this the log's first entry, so the log file has to be open before the store
    // is tried, and nothing may be logged ahead of the failure.
    EXPECT_THAT(ReadFile(dir.File("log.txt")),
                ::testing::StartsWith("error cannot open the preference store " +
                                      dir.File("prefs.sqlite3")));
}

TEST(App, UnwritableLogFileIsReported) {
    TempDir dir;
    // The parent directories are missing, so this relies on the game not creating them for a log
    // file.
    ProcessResult r = RunGame({"--headless", "--frames", "1", "--data-dir", dir.Path(),
                               "--log-file", dir.File("no/such/dir/log.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("log file"));
}
