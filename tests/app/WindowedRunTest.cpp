// The executable in a window on a virtual display: the bot plays there as it does headless
// (game frames on real time, ads closed by their close button), and what it touched, recorded,
// replays headless to the very same play lines.
#include "tests/support/RunProcess.h"
#include "tests/support/VirtualDisplay.h"

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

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

// The first frame shown is the loading screen, and the window's sound, which comes up behind
// it, says once which it is after it.
TEST(WindowedRun, TheFirstFrameShownIsTheLoadingScreenWithTheSoundLineAfterIt) {
    VirtualDisplay display;
    if (!display.Ok()) GTEST_SKIP() << "no virtual display: " << display.Error();
    TempDir dir;
    const std::string shot = dir.File("first.png");
    ProcessResult run = RunProcess(
        SAWFLING_EXE, {"--frames", "1", "--data-dir", dir.File("data"), "--screenshot", shot});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t shown = run.err.find("render: first frame shown");
    ASSERT_NE(shown, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("render: first frame shown", shown + 1), std::string::npos) << run.err;
    const size_t sound = run.err.find("info sound: ");
    ASSERT_NE(sound, std::string::npos) << run.err;
    EXPECT_GT(sound, shown) << run.err;
    EXPECT_EQ(run.err.find("info sound: ", sound + 1), std::string::npos) << run.err;

    int width = 0, height = 0, channels = 0;
    unsigned char* rgba = stbi_load(shot.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(rgba, nullptr) << shot;
    auto at = [&](int x, int y) { return rgba + (static_cast<size_t>(y) * width + x) * 4; };
    // The loading screen's dark blue background at the top, its gold title at 62% of the
    // height, and the bar's frame below it.
    const uint8_t* corner = at(4, 4);
    EXPECT_NEAR(corner[0], 31, 3);
    EXPECT_NEAR(corner[1], 36, 3);
    EXPECT_NEAR(corner[2], 51, 3);
    int gold = 0;
    for (int y = height * 30 / 100; y < height * 46 / 100; ++y)
        for (int x = 0; x < width; ++x)
            if (const uint8_t* p = at(x, y); p[0] > 200 && p[1] > 170 && p[2] < 80) ++gold;
    EXPECT_GT(gold, 500) << "the title shows";
    stbi_image_free(rgba);
}
