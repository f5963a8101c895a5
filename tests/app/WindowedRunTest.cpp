// The executable in a window on a virtual display: the bot plays there as it does headless
// (game frames on real time, ads closed by their close button), and what it touched, recorded,
// replays headless to the very same play lines.
#include "tests/support/RunProcess.h"
#include "tests/support/VirtualDisplay.h"

#include <nlohmann/json.hpp>

#include <sstream>

#include <gtest/gtest.h>

namespace {
// Ads load quickly; seed 1 meets an interstitial at the next of one of its first three plays,
// which the bot has to close to play on.
const std::vector<std::string> SESSION = {
    "--autoplay",         "4", "--seed", "1", "--setting", "ads_latency_min=0.1", "--setting",
    "ads_latency_max=0.3"};

std::vector<std::string> With(std::vector<std::string> args) {
    args.insert(args.end(), SESSION.begin(), SESSION.end());
    return args;
}
} // namespace

TEST(WindowedRun, TheBotPlaysAsHeadlessClosesItsAdsAndItsRecordingReplays) {
    VirtualDisplay display;
    if (!display.Ok()) GTEST_SKIP() << "no virtual display: " << display.Error();
    TempDir dir;
    ProcessResult window =
        RunProcess(SAWFLING_EXE,
                   With({"--data-dir", dir.File("window"), "--record", dir.File("window.touch")}));
    ASSERT_EQ(window.exitCode, 0) << window.err;
    ASSERT_NE(window.err.find(" windowed"), std::string::npos) << window.err;

    ProcessResult headless =
        RunProcess(SAWFLING_EXE, With({"--headless", "--data-dir", dir.File("headless")}));
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    EXPECT_EQ(window.out, headless.out) << "the same game frames in the window and headless";
    std::istringstream lines(window.out);
    bool closedOne = false;
    std::string line;
    for (int i = 0; i < 3 && std::getline(lines, line); ++i)
        closedOne = closedOne || nlohmann::json::parse(line)["interstitial_shown"] == true;
    EXPECT_TRUE(closedOne) << window.out;

    ProcessResult replay =
        RunProcess(SAWFLING_EXE, {"--headless", "--seed", "1", "--setting", "ads_latency_min=0.1",
                                  "--setting", "ads_latency_max=0.3", "--data-dir",
                                  dir.File("replay"), "--script", dir.File("window.touch")});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.out, window.out);
}
