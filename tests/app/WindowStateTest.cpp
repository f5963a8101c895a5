// The window's kept place: the file's format and its checks, and the program restoring and
// keeping it across a player's runs (a bad file or a lost display costs the defaults, not the
// start).
#include "app/WindowState.h"

#include "tests/support/RunProcess.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WindowState, TheFileHoldsFiveCheckedValues) {
    const Result<WindowPlacement> good = WindowState::Parse(
        R"({"x": -20, "y": 40, "width": 800, "height": 600, "fullscreen": true})");
    ASSERT_TRUE(good) << good.ErrorMessage();
    EXPECT_EQ(*good, (WindowPlacement{-20, 40, 800, 600, true}));
    EXPECT_EQ(WindowState::Parse(WindowState::Format(*good)).Get(), *good) << "round trip";

    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad bad[] = {
        {"", "is not JSON"},
        {"[1, 2]", "is not a JSON object"},
        {R"({"x": 0, "y": 0, "width": 800, "height": 600})", "\"fullscreen\""},
        {R"({"x": 0, "y": 0, "width": 800, "fullscreen": false})", "has no \"height\""},
        {R"({"x": 0.5, "y": 0, "width": 800, "height": 600, "fullscreen": false})", "\"x\""},
        {R"({"x": 0, "y": 0, "width": 10, "height": 600, "fullscreen": false})", "out of range"},
        {R"({"x": 0, "y": 0, "width": 800, "height": 99999999999, "fullscreen": false})",
         "out of range"},
        {R"({"x": 0, "y": 0, "width": 800, "height": 600, "fullscreen": 1})", "\"fullscreen\""},
        {R"({"x": 0, "y": 0, "width": 800, "height": 600, "fullscreen": false, "z": 1})",
         "unknown key"},
    };
    for (const Bad& b : bad) {
        const Result<WindowPlacement> r = WindowState::Parse(b.text);
        ASSERT_FALSE(r) << b.text;
        EXPECT_NE(r.ErrorMessage().find(b.error), std::string::npos) << r.ErrorMessage();
    }
}

TEST(WindowState, SavedIsLoadedAndABadFileLoadsNothing) {
    TempDir dir;
    const std::string file = dir.File("config/sawfling/window.json");
    EXPECT_FALSE(WindowState::Load(file)) << "missing: the defaults, quietly";
    const WindowPlacement p{100, 50, 700, 900, false};
    ASSERT_TRUE(WindowState::Save(file, p)) << "its folder is made";
    EXPECT_EQ(WindowState::Load(file), p);
    std::ofstream(file) << "{\"x\": 1";
    EXPECT_FALSE(WindowState::Load(file));
}

// A player's runs in the window (no script, bot or screenshot): the place is written at the
// end and read at the next start.
class KeptWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display.Ok()) GTEST_SKIP() << "no virtual display: " << display.Error();
        const char* was = std::getenv("XDG_CONFIG_HOME");
        if (was) previous = was;
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    }
    void TearDown() override {
        if (previous)
            setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    ProcessResult Run() {
        return RunProcess(SAWFLING_EXE, {"--data-dir", dir.File("data"), "--frames", "20"});
    }
    std::optional<WindowPlacement> Kept() { return WindowState::Load(file); }

    VirtualDisplay display;
    TempDir dir;
    std::optional<std::string> previous;
    std::string file = dir.File("config/sawfling/window.json");
};

TEST_F(KeptWindowTest, ThePlaceIsKeptAndAPlaceOffEveryDisplayIsIgnored) {
    ProcessResult first = Run();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::optional<WindowPlacement> kept = Kept();
    ASSERT_TRUE(kept) << Read(file);
    EXPECT_EQ(kept->width, 540);
    EXPECT_EQ(kept->height, 960);
    EXPECT_FALSE(kept->fullscreen);
    const WindowPlacement centred = *kept;

    ASSERT_TRUE(WindowState::Save(file, {200, 100, 600, 900, false}));
    ProcessResult second = Run();
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Kept(), (WindowPlacement{200, 100, 600, 900, false})) << "restored as it was";
    // Full screen comes back too, and the size out of it is still the one kept.
    ASSERT_TRUE(WindowState::Save(file, {200, 100, 600, 900, true}));
    ProcessResult full = Run();
    ASSERT_EQ(full.exitCode, 0) << full.err;
    EXPECT_EQ(Kept(), (WindowPlacement{200, 100, 600, 900, true}));

    // A display unplugged since: the saved corner is off the 1920 x 1200 virtual screen.
    ASSERT_TRUE(WindowState::Save(file, {5000, 3000, 540, 960, false}));
    ProcessResult third = Run();
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(Kept(), centred);
}

TEST_F(KeptWindowTest, ABadFileGivesOneLineAndTheDefaults) {
    std::filesystem::create_directories(dir.File("config/sawfling"));
    std::ofstream(file) << "{\"x\": \"left\"}";
    ProcessResult run = Run();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    size_t lines = 0;
    for (size_t at = run.err.find("window state"); at != std::string::npos;
         at = run.err.find("window state", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << run.err;
    EXPECT_NE(run.err.find(file), std::string::npos) << "the line names the file";
    std::optional<WindowPlacement> kept = Kept();
    ASSERT_TRUE(kept) << "the run's own place replaces it";
    EXPECT_EQ(kept->width, 540);
}

} // namespace
