// The executable as a user and the tools meet it: flags, exit codes, the log file and a save
// file that cannot be read.
#include "tests/support/RunProcess.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {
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

TEST(App, BadFlagsGetOneLineAndExitCodeTwo) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--nonsense"},
                                          {"--frames", "ten"},
                                          {"--frames", "-3"},
                                          {"--frames"}}) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        ProcessResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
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
    std::string garbage(4096, '\x5a');
    WriteFile(dir.File("prefs.sqlite3"), garbage);
    ProcessResult r = RunGame({"--headless", "--frames", "5", "--data-dir", dir.Path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr(dir.File("prefs.sqlite3")));
    EXPECT_EQ(ReadFile(dir.File("prefs.sqlite3")), garbage);
}

TEST(App, LogFileGetsOneLevelAndMessageLinePerEntry) {
    TempDir dir;
    ProcessResult r = RunGame({"--headless", "--frames", "1", "--data-dir", dir.Path(),
                               "--log-file", dir.File("log.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string file = ReadFile(dir.File("log.txt"));
    EXPECT_THAT(file, ::testing::StartsWith("info sawfling "));
    EXPECT_THAT(r.err, HasSubstr(file)) << "stderr carries the same lines";
}

TEST(App, UnwritableLogFileIsReported) {
    TempDir dir;
    ProcessResult r = RunGame({"--headless", "--frames", "1", "--data-dir", dir.Path(),
                               "--log-file", dir.File("no/such/dir/log.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("log file"));
}
