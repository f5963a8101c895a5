// Headless play through the executable: the bot's and a touch script's JSON lines, the same
// output for the same seed, a recorded session replayed to the same lines, the balance and play
// count carried from run to run, and the flags and script lines it refuses before anything runs.
#include "tests/app/SaveLedger.h"
#include "tests/support/RunProcess.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {
ProcessResult RunGame(const std::vector<std::string>& args) {
    return RunProcess(SAWFLING_EXE, args);
}

std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// One full-speed spin-up (200 counted events), the release, and two boost presses in flight.
std::string FullSpeedScript() {
    std::ostringstream s;
    s << "# spin up to the limit\n5 down 270 300\n";
    for (int f = 6; f < 205; ++f) s << f << " move " << (f % 2 ? 270 : 310) << " 300\n";
    s << "205 up 270 300\n";
    s << "400 down 200 500   # boost\n460 up 200 500\n";
    s << "520 down 200 500\n580 up 200 500\n";
    return s.str();
}
} // namespace

TEST(HeadlessPlay, ScriptedSessionPrintsAPlayLineAndTheSummary) {
    TempDir dir;
    WriteFile(dir.File("play.txt"), FullSpeedScript());
    ProcessResult r =
        RunGame({"--headless", "--script", dir.File("play.txt"), "--data-dir", dir.File("save")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<nlohmann::json> lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    const nlohmann::json& play = lines[0];
    EXPECT_EQ(play["play"], 1);
    EXPECT_TRUE(play["perfect"]);
    EXPECT_GT(play["launch_speed"].get<double>(), 20.0);
    EXPECT_GT(play["distance"].get<double>(), 10.0);
    EXPECT_GT(play["obstructions_broken"].get<int>(), 0);
    EXPECT_GT(play["frames"].get<int>(), 200);
    EXPECT_GT(play["coins"].get<int>(), 0);
    EXPECT_EQ(play["balance"], 0) << "the script never taps next, so nothing is banked";
    EXPECT_EQ(play["play_times"], 1);
    EXPECT_EQ(lines[1]["summary"]["plays"], 1);
}

// A run that ends on the result screen (the script never taps next) keeps the reward in the
// store; the next start banks it, and only that one.
TEST(HeadlessPlay, AQuitOnTheResultKeepsItsRewardAndTheNextStartBanksItOnce) {
    TempDir dir;
    WriteFile(dir.File("play.txt"), FullSpeedScript());
    const std::string store = dir.File("save") + "/prefs.sqlite3";
    ProcessResult r =
        RunGame({"--headless", "--script", dir.File("play.txt"), "--data-dir", dir.File("save")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int coins = JsonLines(r.out).at(0)["coins"];
    ASSERT_GT(coins, 0);
    StoreSnapshot quit = ReadStore(store);
    EXPECT_EQ(quit.Int("TOTAL_COIN", -1), 0);
    EXPECT_EQ(quit.Int("PENDING_COIN_REWARD", -1), coins);

    for (int run = 0; run < 2; ++run) {
        // Past the loading screen into the game scene, which banks at its start.
        r = RunGame({"--headless", "--frames", "400", "--data-dir", dir.File("save")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("banked " + std::to_string(coins) + " coins") != std::string::npos,
                  run == 0)
            << r.err;
        StoreSnapshot next = ReadStore(store);
        EXPECT_EQ(next.Int("TOTAL_COIN", -1), coins) << "run " << run;
        EXPECT_EQ(next.Int("PENDING_COIN_REWARD", -1), 0) << "run " << run;
    }
}

TEST(HeadlessPlay, AutoplayIsTheSameForTheSameSeed) {
    TempDir dir;
    int runs = 0;
    auto run = [&](const std::string& seed) {
        // A fresh save each run: the balance carried over would change the lines.
        ProcessResult r = RunGame({"--headless", "--autoplay", "3", "--seed", seed, "--data-dir",
                                   dir.File("save" + std::to_string(++runs))});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    const std::string first = run("7");
    EXPECT_EQ(first, run("7"));
    EXPECT_NE(first, run("8"));
    std::vector<nlohmann::json> lines = JsonLines(first);
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        for (const char* key :
             {"play", "distance", "frames", "obstructions_broken", "launch_speed", "perfect",
              "coins", "balance", "play_times", "levels", "interstitial_shown"})
            EXPECT_TRUE(lines[i].contains(key)) << key;
        EXPECT_EQ(lines[i]["play"], i + 1);
    }
    EXPECT_EQ(lines[3]["summary"]["plays"], 3);
}

TEST(HeadlessPlay, ARecordedSessionReplaysToTheSameLines) {
    TempDir dir;
    // Seed 1 meets an interstitial at the next of one of its first three plays, which the bot
    // closes before it plays on.
    ProcessResult bot = RunGame({"--headless", "--autoplay", "4", "--seed", "1", "--data-dir",
                                 dir.File("bot"), "--record", dir.File("session.touch")});
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const std::vector<nlohmann::json> lines = JsonLines(bot.out);
    ASSERT_EQ(lines.size(), 5u) << bot.out;
    ASSERT_TRUE(lines[0]["interstitial_shown"] || lines[1]["interstitial_shown"] ||
                lines[2]["interstitial_shown"])
        << bot.out;
    ProcessResult replay = RunGame({"--headless", "--seed", "1", "--data-dir", dir.File("replay"),
                                    "--script", dir.File("session.touch")});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.out, bot.out);

    // A recording cannot be written over the script it plays, nor where no file can be made.
    const std::string script = ReadFile(dir.File("session.touch"));
    ProcessResult over =
        RunGame({"--headless", "--data-dir", dir.File("over"), "--script",
                 dir.File("session.touch"), "--record", dir.File("session.touch")});
    EXPECT_EQ(over.exitCode, 2);
    EXPECT_THAT(over.err, HasSubstr("would overwrite"));
    EXPECT_EQ(ReadFile(dir.File("session.touch")), script);
    ProcessResult nowhere = RunGame({"--headless", "--frames", "1", "--data-dir",
                                     dir.File("nowhere"), "--record", dir.File("no/such/dir")});
    EXPECT_EQ(nowhere.exitCode, 1);
    EXPECT_THAT(nowhere.err, HasSubstr("cannot open the record file"));
}

TEST(HeadlessPlay, AutoplayAgainOnTheSameSaveCarriesTheBalanceLevelsAndPlayCountOn) {
    TempDir dir;
    // No ad ever fills, so every level-up is bought at its price and no interstitial shows.
    auto plays = [&](const std::string& seed) {
        ProcessResult r = RunGame({"--headless", "--autoplay", "2", "--seed", seed, "--data-dir",
                                   dir.File("save"), "--setting", "ads_fill_rate=0"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<nlohmann::json> lines = JsonLines(r.out);
        lines.pop_back(); // the summary
        return lines;
    };
    // The default cost curve: 20 coins at level 1, 8 more per level.
    auto spentOn = [](int from, int to) {
        int coins = 0;
        for (int level = from; level < to; ++level) coins += 20 + 8 * (level - 1);
        return coins;
    };
    int balance = 0;
    int played = 0;
    std::map<std::string, int> levels{{"spin", 1}, {"fuel", 1}, {"coin", 1}};
    for (const std::string seed : {"3", "4"}) {
        SCOPED_TRACE(seed);
        for (const nlohmann::json& line : plays(seed)) {
            // Upgrades bought before the play spend their prices; each tap on next banks
            // exactly the play's reward once.
            for (auto& [name, level] : levels) {
                const int now = line["levels"][name].get<int>();
                EXPECT_GE(now, level) << name;
                balance -= spentOn(level, now);
                level = now;
            }
            EXPECT_GE(balance, 0);
            balance += line["coins"].get<int>();
            EXPECT_GT(line["coins"].get<int>(), 0);
            EXPECT_EQ(line["balance"], balance);
            EXPECT_EQ(line["play_times"], ++played);
            EXPECT_EQ(line["interstitial_shown"], false);
        }
    }
    EXPECT_EQ(played, 4);
    EXPECT_GT(levels["spin"] + levels["fuel"] + levels["coin"], 3) << "the bot bought upgrades";
}

TEST(HeadlessPlay, BadValuesGetOneLineAndExitCodeTwo) {
    TempDir dir;
    WriteFile(dir.File("ok.txt"), "0 down 10 10\n1 up 10 10\n");
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--autoplay", "0"},
             {"--autoplay", "three"},
             {"--seed", "-1"},
             {"--seed", "x"},
             {"--screen", "0x960"},
             {"--screen", "540"},
             {"--screen", "540x960x2"},
             {"--script", dir.File("missing.txt")},
             {"--autoplay", "1", "--script", dir.File("ok.txt")}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        args.insert(args.begin(), "--headless");
        ProcessResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(HeadlessPlay, MalformedScriptLineIsNamedBeforeAnythingRuns) {
    TempDir dir;
    struct Case {
        std::string script;
        std::vector<std::string> extra;
        std::string line;
    };
    for (const Case& c : {Case{"0 down 10 10\n# fine\n2 wiggle 10 10\n", {}, "line 3"},
                          Case{"0 down 10 10\n1 up 10 10\n", {"--screen", "8x8"}, "line 1"}}) {
        SCOPED_TRACE(c.line);
        WriteFile(dir.File("bad.txt"), c.script);
        std::vector<std::string> args = {"--headless", "--script", dir.File("bad.txt"),
                                         "--data-dir", dir.File("save")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ProcessResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_THAT(r.err, HasSubstr(c.line));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("save"))) << "nothing ran";
    }
}

// A script that never lets go keeps its play spinning: the bot's bound stops it, and says so.
TEST(HeadlessPlay, AScriptPlayThatNeverEndsStopsAtTheBotsBound) {
    TempDir dir;
    std::ostringstream script;
    script << "5 down 270 300\n";
    for (int f = 6; f < 10; ++f) script << f << " move " << (f % 2 ? 270 : 310) << " 300\n";
    script << "40000 up 270 300\n";
    WriteFile(dir.File("hold.txt"), script.str());
    ProcessResult r =
        RunGame({"--headless", "--script", dir.File("hold.txt"), "--data-dir", dir.File("save")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("\nsawfling: ")) << "a line that says why";
    EXPECT_THAT(r.out, Not(HasSubstr("summary"))) << "a stopped run is no result";
}
