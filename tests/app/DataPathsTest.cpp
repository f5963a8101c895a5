// Where save data, settings and logs go for each combination of flag and environment, and how
// the directories are made.
#include "app/DataPaths.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

struct PathCase {
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores, and must differ from row to row.
    const char* name;
    std::string flag;
    std::map<std::string, std::string> env;
    std::string data, settings, state; // expected; empty `data` means an error is expected
    // Text the message must contain, read only when `data` is empty; the default lets the
    // successful rows leave it out.
    std::string error = {};
};

// Each of the three paths is resolved on its own, and one that cannot be resolved fails the whole
// result. In NoHomeForState the flag gives the data directory and XDG_CONFIG_HOME the settings,
// but nothing gives the state directory, so the error names XDG_STATE_HOME.
const PathCase CASES[] = {
    {"HomeOnly",
     "",
     {{"HOME", "/home/p"}},
     "/home/p/.local/share/sawfling",
     "/home/p/.config/sawfling/settings.json",
     "/home/p/.local/state/sawfling"},
    {"XdgAll",
     "",
     {{"HOME", "/home/p"},
      {"XDG_DATA_HOME", "/d"},
      {"XDG_CONFIG_HOME", "/c"},
      {"XDG_STATE_HOME", "/s"}},
     "/d/sawfling",
     "/c/sawfling/settings.json",
     "/s/sawfling"},
    {"FlagBeatsXdg",
     "/saves",
     {{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}},
     "/saves",
     "/h/.config/sawfling/settings.json",
     "/h/.local/state/sawfling"},
    // The XDG Base Directory rules say empty and relative values are to be ignored.
    {"EmptyAndRelativeXdgIgnored",
     "",
     {{"HOME", "/h"}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", "rel/state"}},
     "/h/.local/share/sawfling",
     "/h/.config/sawfling/settings.json",
     "/h/.local/state/sawfling"},
    {"NoHomeButXdgAll",
     "",
     {{"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_STATE_HOME", "/s"}},
     "/d/sawfling",
     "/c/sawfling/settings.json",
     "/s/sawfling"},
    {"NoHome", "", {}, "", "", "", "XDG_DATA_HOME"},
    {"RelativeHome", "", {{"HOME", "home"}}, "", "", "", "HOME"},
    {"NoHomeForState", "/saves", {{"XDG_CONFIG_HOME", "/c"}}, "", "", "", "XDG_STATE_HOME"},
};

class ResolveDataPathsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResolveDataPathsTest, FollowsFlagThenXdgThenHome) {
    const PathCase& c = GetParam();
    // Answers as getenv does: null for a variable that is not set, "" for one set to nothing. The
    // pointer stays good because it points into the static table.
    auto lookup = [&](const char* name) -> const char* {
        auto it = c.env.find(name);
        return it == c.env.end() ? nullptr : it->second.c_str();
    };
    Result<DataPaths> r = ResolveDataPaths(c.flag, lookup);
    if (c.data.empty()) {
        ASSERT_FALSE(r);
        EXPECT_THAT(r.GetError().message, HasSubstr(c.error));
        return;
    }
    ASSERT_TRUE(r) << r.GetError().message;
    EXPECT_EQ(r->dataDir, c.data);
    EXPECT_EQ(r->settingsFile, c.settings);
    EXPECT_EQ(r->stateDir, c.state);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolveDataPathsTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResolveDataPaths, RelativeFlagIsTakenFromTheWorkingDirectory) {
    // Every variable reads "/h", so a result below /h would mean the flag was passed over. Paths
    // compare piece by piece, so the ".." must be gone from the result; `saves` need not exist.
    auto r = ResolveDataPaths("saves/../my-saves", [](const char*) { return "/h"; });
    ASSERT_TRUE(r) << r.GetError().message;
    EXPECT_EQ(r->dataDir, fs::current_path() / "my-saves");
}

// The message of a failed result; empty on success.
std::string ErrorOf(const Result<Done>& r) { return r ? "" : r.GetError().message; }

class CreateDataDirsTest : public ::testing::Test {
protected:
    TempDir dir;
    // Declared after `dir`, since it is initialised from it.
    const fs::path root{dir.Path()};
};

TEST_F(CreateDataDirsTest, MakesMissingDirectoriesPrivate) {
    DataPaths paths{.dataDir = root / "a/b/data", .stateDir = root / "state"};
    ASSERT_EQ(ErrorOf(CreateDataDirs(paths)), "");
    for (const fs::path& dir : {root / "a", root / "a/b/data", root / "state"}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
        // The mask drops the file-type bits. A plain mkdir with mode 0777 under the usual umask of
        // 022 would give 0755 and fail here; `a`, made only on the way to the data directory, must
        // be private as well.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    EXPECT_EQ(ErrorOf(CreateDataDirs(paths)), ""); // already there
}

TEST_F(CreateDataDirsTest, AFileInTheWayIsNamed) {
    std::ofstream(root / "blocker") << "x";
    DataPaths paths{.dataDir = root / "blocker/data", .stateDir = root / "state"};
    std::string error = ErrorOf(CreateDataDirs(paths));
    EXPECT_THAT(error, HasSubstr((root / "blocker/data").string()));
    EXPECT_THAT(error, HasSubstr("not a directory"));
    // The data directory comes first, and its failure stops the work before the state directory is
    // made.
    EXPECT_FALSE(fs::exists(root / "state"));
}

// Runs `check` as an unprivileged user: root passes every permission check. Returns what it
// returned, through a pipe from a child process that dropped to nobody.
std::string AsUnprivileged(const std::function<std::string()>& check) {
    if (::geteuid() != 0) return check();
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The group goes first: once the user is no longer root, setgid would be refused. If
        // either call fails, the text "setuid" comes back and matches none of the caller's
        // expectations.
        std::string result = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? check() : "setuid";
        ssize_t written = ::write(fds[1], result.data(), result.size());
        ::_exit(written == ssize_t(result.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[256];
    // read returns 0 only when no write end is open, hence the parent's close of its own above.
    // Reading before waitpid keeps a long message from filling the pipe and blocking the child
    // while the parent waits for it.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

TEST_F(CreateDataDirsTest, ADirectoryThatCannotTakeFilesIsReportedTruly) {
    // Lets other users pass through the root, so that the child, running as nobody, is refused at
    // `locked` and not before it.
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    fs::create_directory(root / "locked");
    // Can be listed and entered, but takes no new entries.
    ASSERT_EQ(::chmod((root / "locked").c_str(), 0555), 0);
    // The first path already exists, so there is nothing to create and only a check for writing
    // can find the fault; the second is missing, and creating it is what fails.
    for (fs::path data : {root / "locked", root / "locked/save"}) {
        SCOPED_TRACE(data);
        DataPaths paths{.dataDir = data, .stateDir = root / "locked"};
        std::string error = AsUnprivileged([&] { return ErrorOf(CreateDataDirs(paths)); });
        EXPECT_THAT(error, HasSubstr(data.string()));
        EXPECT_THAT(error, HasSubstr("Permission denied"));
    }
    ::chmod((root / "locked").c_str(), 0755);
}

} // namespace
