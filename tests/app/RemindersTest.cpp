// Reminders end to end: the program, headless, going to the background and back by script, its
// reminders shown on a private session bus to a test notification server, or kept in memory
// without one.
#include "tests/support/RunProcess.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestNotificationServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {
const std::string TITLE = "\xE2\x9A\xA1\xEF\xB8\x8F\xE3\x80\x90Let's throw the chainsaw"
                          "\xE2\x9D\x97\xE3\x80\x91";
const std::string BODY = "\xF0\x9F\x98\x88Make a mess of everything around\xF0\x9F\x98\x86";

// Sets an environment variable for the scope of a test; the program started inherits it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The log file's lines that concern reminders, in order.
std::vector<std::string> ReminderLines(const std::string& logFile) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(ReadFile(logFile)))
        if (line == "info pause" || line.rfind("info notifications: ", 0) == 0 ||
            line.rfind("warning notifications: ", 0) == 0)
            out.push_back(line);
    return out;
}

class RemindersTest : public ::testing::Test {
protected:
    ProcessResult Run(const std::string& script, int frames) {
        WriteFile(dir.File("session.touch"), script);
        return RunProcess(SAWFLING_EXE,
                          {"--headless", "--data-dir", dir.File("data"), "--log-file",
                           dir.File("log.txt"), "--script", dir.File("session.touch"), "--frames",
                           std::to_string(frames), "--setting", "notifications_debug=true"});
    }

    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.File("config")};
};
} // namespace

// Pause at script frame 100, resume 30 s later; the run goes on past the 48 s reminder's time.
TEST_F(RemindersTest, TwoRemindersAreShownOnTheSessionBusAndBothClosedAtTheResume) {
    if (SessionBus::DaemonPath().empty()) GTEST_SKIP() << "no dbus-daemon on PATH";
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty()) << bus.Error();
    // Before the server's thread starts: the environment is not for changing under threads.
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    TestNotificationServer server(bus.Address());
    ASSERT_TRUE(server.Ready()) << server.Error();

    ProcessResult r = Run("100 pause\n1900 resume\n", 4000);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    EXPECT_TRUE(server.WaitFor([&] { return server.Calls().size() >= 4; }));
    EXPECT_THAT(server.Calls(),
                ElementsAre("Notify 1", "Notify 2", "CloseNotification 1", "CloseNotification 2"));
    for (const TestNotificationServer::Notified& n : server.Notifications()) {
        EXPECT_EQ(n.summary, TITLE);
        EXPECT_EQ(n.body, BODY);
        EXPECT_EQ(n.appName, "Saw Fling");
        EXPECT_THAT(n.appIcon, StartsWith("file:///"));
        EXPECT_THAT(n.appIcon, HasSubstr("/data/icons/icon_s.png"));
        EXPECT_THAT(n.hints.at("image-path"), HasSubstr("/data/icons/icon_l.png"));
        EXPECT_THAT(n.actions, ElementsAre("default", "Open"));
    }
    // Shown between the two pause notices only, and nothing left to drop at the exit.
    EXPECT_THAT(ReminderLines(dir.File("log.txt")),
                ElementsAre("info pause", "info notifications: reminder 1 shown",
                            "info notifications: reminder 2 shown", "info pause"));
}

TEST_F(RemindersTest, WithoutABusTheyRunInMemoryAndThosePendingAtExitAreCounted) {
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.File("no-bus-here"));
    // Quits 30 s into the background: two shown, six still pending.
    ProcessResult r = Run("100 pause\n", 100 + 60 * 30 + 400);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = ReminderLines(dir.File("log.txt"));
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines[0], StartsWith("info notifications: no session bus ("));
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.end()),
                ElementsAre("info pause", "info notifications: reminder 1 shown",
                            "info notifications: reminder 2 shown",
                            "info notifications: 6 reminders were still pending at exit and "
                            "dropped (a desktop shows none once the game has quit)"));
}
