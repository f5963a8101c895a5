// What the executable does when saving cannot go on or must not start: a full disk, a damaged
// store, a second copy on the same data directory, and a stop by SIGTERM or SIGINT in every kind
// of run. Each leaves the store sound and what was saved before in place.
#include "tests/app/SaveLedger.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunProcess.h"
#include "tests/support/VirtualDisplay.h"

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using namespace std::chrono_literals;

namespace {
std::vector<std::string> ErrorLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("error ", 0) == 0 || line.rfind("sawfling: ", 0) == 0) lines.push_back(line);
    return lines;
}

bool HasSummary(const std::string& out) { return out.find("{\"summary\"") != std::string::npos; }

void Exec(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The row of `key` as SQLite holds it: type tag, storage class and value text.
std::string RowOf(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT type || ' ' || typeof(value) || ' ' || value FROM prefs "
                       "WHERE key = ?1",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string row = sqlite3_step(stmt) == SQLITE_ROW
                          ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                          : "missing";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return row;
}
} // namespace

// The disk fills up mid-run (a file size limit stands in for it): one error line naming the file,
// exit 1, no play line for what did not reach the disk, and the store as the last save left it.
TEST(SaveSafety, FullDiskStopsTheRunWithOneLineAndExitOne) {
    TempDir dir;
    ChildProcess game(SAWFLING_EXE,
                      {"--headless", "--autoplay", "30", "--seed", "7", "--data-dir", dir.Path()},
                      {.fileSizeLimit = 48 * 1024});
    std::optional<int> code = game.Wait(60s);
    ASSERT_TRUE(code) << "the run did not stop";
    EXPECT_EQ(*code, 1) << game.Err();
    std::vector<std::string> errors = ErrorLines(game.Err());
    ASSERT_EQ(errors.size(), 1u) << game.Err();
    EXPECT_THAT(errors[0], HasSubstr(dir.File("prefs.sqlite3")));
    EXPECT_FALSE(HasSummary(game.Out()));

    std::vector<nlohmann::json> lines = PlayLines(game.Out());
    EXPECT_LT(lines.size(), 30u);
    SaveLedger ledger;
    EXPECT_EQ(ledger.TakeLines(lines), "");
    EXPECT_EQ(ledger.CheckStore(ReadStore(dir.File("prefs.sqlite3"))), "");
}

struct DamagedCase {
    const char* name;
    const char* row; // the TOTAL_COIN row: type tag and value as SQL
    bool refusedAtOpen;
};

class DamagedStore : public ::testing::TestWithParam<DamagedCase> {};

// A value that is not of its key's type, or out of its range, is damage, not a missing key: the
// game refuses to start over it and leaves it as it was.
TEST_P(DamagedStore, IsRefusedNamingTheFileAndTheKey) {
    TempDir dir;
    const std::string file = dir.File("prefs.sqlite3");
    ProcessResult first = RunProcess(
        SAWFLING_EXE, {"--headless", "--autoplay", "2", "--seed", "1", "--data-dir", dir.Path()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    Exec(file,
         std::string("UPDATE prefs SET type = ") + GetParam().row + " WHERE key = 'TOTAL_COIN'");
    const std::string row = RowOf(file, "TOTAL_COIN");
    const std::string bytes = ReadFile(file);

    ProcessResult r = RunProcess(
        SAWFLING_EXE, {"--headless", "--autoplay", "2", "--seed", "1", "--data-dir", dir.Path()});
    EXPECT_EQ(r.exitCode, 1);
    std::vector<std::string> errors = ErrorLines(r.err);
    ASSERT_EQ(errors.size(), 1u) << r.err;
    EXPECT_THAT(errors[0], HasSubstr(file));
    EXPECT_THAT(errors[0], HasSubstr("\"TOTAL_COIN\""));
    EXPECT_THAT(errors[0], HasSubstr("damaged"));
    EXPECT_TRUE(PlayLines(r.out).empty());
    EXPECT_EQ(RowOf(file, "TOTAL_COIN"), row);
    if (GetParam().refusedAtOpen) {
        EXPECT_EQ(ReadFile(file), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedStore,
    ::testing::Values(DamagedCase{"TextInAnInt", "'int', value = '358'", true},
                      DamagedCase{"IntBeyondTheRange", "'int', value = 3000000000", true},
                      // A sound row of the wrong type is found when the game reads the key.
                      DamagedCase{"StoredAsAString", "'string', value = '358'", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A second copy on the same data directory is refused with the first one's pid; a copy killed
// outright leaves no lock behind.
TEST(SaveSafety, SecondCopyIsRefusedAndAKilledCopyDoesNotBlock) {
    TempDir dir;
    ChildProcess first(SAWFLING_EXE, {"--headless", "--autoplay", "100000", "--seed", "3",
                                      "--data-dir", dir.Path()});
    // The first copy holds the lock once its first play line is out.
    for (int i = 0; i < 3000 && PlayLines(first.Out()).empty(); ++i) first.Pump(10ms);
    ASSERT_FALSE(PlayLines(first.Out()).empty()) << first.Err();

    ProcessResult second = RunProcess(
        SAWFLING_EXE, {"--headless", "--autoplay", "1", "--seed", "4", "--data-dir", dir.Path()});
    EXPECT_EQ(second.exitCode, 1);
    std::vector<std::string> errors = ErrorLines(second.err);
    ASSERT_EQ(errors.size(), 1u) << second.err;
    EXPECT_THAT(errors[0], HasSubstr(dir.Path()));
    EXPECT_THAT(errors[0], HasSubstr("pid " + std::to_string(first.Pid())));
    EXPECT_TRUE(second.out.empty());

    first.Signal(SIGKILL);
    ASSERT_EQ(first.Wait(10s), -SIGKILL);
    ProcessResult third = RunProcess(
        SAWFLING_EXE, {"--headless", "--autoplay", "1", "--seed", "4", "--data-dir", dir.Path()});
    EXPECT_EQ(third.exitCode, 0) << third.err;
}

// A loopback address that accepts connections and never answers, so a remote fetch stays in
// flight for its whole timeout.
class SilentServer {
public:
    SilentServer() {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(_fd, 16);
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
    }
    ~SilentServer() { ::close(_fd); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/config"; }

private:
    int _fd;
    int _port = 0;
};

struct StopCase {
    const char* name;
    int signal;
    bool script; // a touch script instead of the bot
};

class SignalStop : public ::testing::TestWithParam<StopCase> {};

// SIGTERM or SIGINT ends a run within a second, with a fetch in flight and ads on their way,
// exit code 128 + the signal, and the store closed sound.
TEST_P(SignalStop, EndsWithinASecondAndLeavesTheStoreSound) {
    TempDir dir;
    SilentServer server;
    std::vector<std::string> args{"--headless",
                                  "--data-dir",
                                  dir.Path(),
                                  "--setting",
                                  "remote_config_url=" + server.Url(),
                                  "--setting",
                                  "ads_fill_rate=1"};
    if (GetParam().script) {
        // A finger that goes down and stays down for far longer than the test waits.
        WriteFile(dir.File("touches.txt"), "5 down 270 300\n2000000 up 270 300\n");
        args.insert(args.end(), {"--script", dir.File("touches.txt")});
    } else {
        args.insert(args.end(), {"--autoplay", "100000", "--seed", "5"});
    }
    ChildProcess game(SAWFLING_EXE, args);
    // Well into the run: the loading screen is over and the fetch has started.
    for (int i = 0; i < 150; ++i) game.Pump(10ms);
    ASSERT_EQ(game.Wait(0ms), std::nullopt) << "the run ended by itself: " << game.Err();

    const auto sent = std::chrono::steady_clock::now();
    game.Signal(GetParam().signal);
    std::optional<int> code = game.Wait(5s);
    const auto took = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(code) << "still running 5 s after the signal";
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    EXPECT_EQ(*code, 128 + GetParam().signal) << game.Err();
    EXPECT_THAT(game.Err(), HasSubstr("stopped by"));
    EXPECT_FALSE(HasSummary(game.Out()));
    EXPECT_EQ(ReadStore(dir.File("prefs.sqlite3")).integrity, "ok");
}

INSTANTIATE_TEST_SUITE_P(Runs, SignalStop,
                         ::testing::Values(StopCase{"AutoplaySigterm", SIGTERM, false},
                                           StopCase{"AutoplaySigint", SIGINT, false},
                                           StopCase{"ScriptSigterm", SIGTERM, true},
                                           StopCase{"ScriptSigint", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window on a virtual display: the player's own run, on the real clock, stops the same way.
TEST(SignalStopWindow, SigtermEndsTheWindowedRunWithinASecond) {
    // The display names the session bus and turns the leak check off for what draws on it
    // (the GL driver keeps allocations to the end, which is not ours to report).
    VirtualDisplay display;
    if (!display.Ok()) GTEST_SKIP() << "no virtual display: " << display.Error();
    TempDir dir;
    ChildProcess game(SAWFLING_EXE, {"--data-dir", dir.Path()});
    // Signalled once it draws: start-up (the driver, the first programs) is no frame to stop in,
    // and on a loaded machine it can take longer than the second the stop is allowed.
    for (int i = 0; i < 1000 && game.Err().find("render: first frame shown") == std::string::npos;
         ++i)
        game.Pump(10ms);
    for (int i = 0; i < 50; ++i) game.Pump(10ms);
    ASSERT_EQ(game.Wait(0ms), std::nullopt) << "the window closed by itself: " << game.Err();
    ASSERT_THAT(game.Err(), HasSubstr("render: first frame shown"));

    const auto sent = std::chrono::steady_clock::now();
    game.Signal(SIGTERM);
    std::optional<int> code = game.Wait(5s);
    const auto took = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(code) << "still running 5 s after the signal";
    EXPECT_LT(took, 1s);
    EXPECT_EQ(*code, 128 + SIGTERM) << game.Err();
    EXPECT_EQ(ReadStore(dir.File("prefs.sqlite3")).integrity, "ok");
}
