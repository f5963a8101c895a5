// Where the game's files are found from the executable's folder: the installed layout first,
// then the build tree's data/ link, and what was tried when neither is there.
#include "app/GameDataDir.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {
struct LayoutCase {
    const char* name;
    std::vector<const char*> dirs;  // made under the root
    std::vector<const char*> files; // made under the root, as files
    const char* found;              // relative to the root; empty: none
};

const LayoutCase CASES[] = {
    {"Installed", {"usr/bin", "usr/share/sawfling"}, {}, "usr/share/sawfling"},
    {"BuildTree", {"usr/bin/data"}, {}, "usr/bin/data"},
    {"InstalledBeforeBuildTree", {"usr/bin/data", "usr/share/sawfling"}, {}, "usr/share/sawfling"},
    {"Neither", {"usr/bin", "usr/share"}, {}, ""},
    {"FilesAreNotFolders", {"usr/bin", "usr/share"}, {"usr/share/sawfling", "usr/bin/data"}, ""},
};

class GameDataDirTest : public ::testing::TestWithParam<LayoutCase> {};
} // namespace

TEST_P(GameDataDirTest, FindsTheFirstFolderThere) {
    const LayoutCase& c = GetParam();
    TempDir dir;
    const fs::path root = dir.Path();
    for (const char* d : c.dirs) fs::create_directories(root / d);
    for (const char* f : c.files) WriteFile((root / f).string(), "");
    fs::create_directories(root / "usr/bin");

    const GameDataDir found = FindGameData(root / "usr/bin", "../share/sawfling");
    EXPECT_EQ(found.dir, *c.found ? root / c.found : fs::path());
    EXPECT_THAT(found.tried, ElementsAre(root / "usr/share/sawfling", root / "usr/bin/data"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, GameDataDirTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExecutableDirTest, IsTheFolderOfTheRunningProgram) {
    Result<fs::path> exeDir = ExecutableDir();
    ASSERT_TRUE(exeDir) << exeDir.ErrorMessage();
    EXPECT_TRUE(fs::is_regular_file(*exeDir / "test_app")) << exeDir->string();
}
