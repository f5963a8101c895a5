/*
 * Drives the desktop reminders through their two modes: kept in memory when no session bus
 * answers, and shown through a notification server on a private bus. Time is the fixture's `now`,
 * which the service reads through its clock, so a test moves `now` forward and calls `Poll` to
 * make reminders fire. `Poll` is also where clicks and dismissals coming from the bus take effect,
 * so the tests call it repeatedly while waiting for them. What happened is read from the counts,
 * the captured log lines and the calls the server recorded.
 */
#include "platform/notifications/DesktopNotifications.h"

#include "engine/core/Log.h"
#include "tests/support/RunProcess.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestNotificationServer.h"

#include <systemd/sd-bus.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {
// A click signal for notification `id` that does not come from the notification server.
void EmitFromAnotherConnection(const std::string& address, uint32_t id) {
    // Each step runs only if the ones before it succeeded, so `r` keeps the first error for the
    // check at the end.
    sd_bus* bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
    // Makes the connection register with the bus daemon, which gives it a unique name of its own,
    // different from the server's.
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_start(bus);
    if (r >= 0)
        r = sd_bus_emit_signal(bus, "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", "ActionInvoked", "us", id,
                               "default");
    EXPECT_GE(r, 0);
    // Flushes before closing, since the signal may still be queued in this connection.
    if (bus) sd_bus_flush_close_unref(bus);
}

const NotificationChannel CHANNEL{
    .id = "regularly", .name = "regularly push", .importance = Importance::High};

class DesktopNotificationsTest : public ::testing::Test {
protected:
    DesktopNotificationsSettings Settings(std::string busAddress) {
        // Captures the fixture, not the time, so a later change to `now` is seen by a service that
        // already exists.
        return {.clock = [this] { return now; },
                .busAddress = std::move(busAddress),
                .iconDir = icons.Path()};
    }
    // The fire time is counted from `now` at the moment of this call, not from the start of the
    // test.
    LocalNotification Reminder(std::chrono::seconds after, std::string title = "title") {
        return {.title = std::move(title),
                .text = "body",
                .smallIcon = "icon_s",
                .largeIcon = "icon_l",
                .fireTime = now + after,
                .number = 1};
    }
    // The information lines from the `from`th on.
    std::vector<std::string> InfoLines(size_t from = 0) const {
        std::vector<std::string> lines;
        for (const LogEntry& e : log.Entries())
            if (e.level == LogLevel::Info) lines.push_back(e.message);
        // Limited to the number of lines, so a `from` past the end gives an empty list instead of
        // an invalid range.
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(from, lines.size())));
        return lines;
    }

    CaptureLog log;
    TempDir icons;
    NotificationTime now = NotificationTime(1'700'000'000s);
};
} // namespace

TEST_F(DesktopNotificationsTest, WithoutABusTheScheduleIsKeptAndFiredInMemory) {
    {
        // Names a socket that does not exist inside the temporary directory, so connecting fails
        // whatever bus the machine has.
        DesktopNotifications service(Settings("unix:path=" + icons.File("no-bus-here")));
        EXPECT_FALSE(service.OnDesktop());
        ASSERT_EQ(InfoLines().size(), 1u);
        EXPECT_THAT(InfoLines()[0], HasSubstr("notifications: no session bus ("));
        EXPECT_THAT(InfoLines()[0], HasSubstr("reminders are kept in memory"));

        service.RegisterNotificationChannel(CHANNEL);
        // Ids count up from 1 in the order of scheduling, while firing follows the fire times:
        // reminder 2 is due at 12 s, before reminder 1 at 24 s.
        EXPECT_EQ(service.SendNotification(Reminder(24s), "regularly"), 1);
        EXPECT_EQ(service.SendNotification(Reminder(12s), "regularly"), 2);
        EXPECT_EQ(service.SendNotification(Reminder(48s), "regularly"), 3);
        EXPECT_EQ(service.SendNotification(Reminder(96s), "regularly"), 4);
        service.Poll();
        now += 11s;
        service.Poll();
        EXPECT_EQ(service.ShownCount(), 0u) << "not before its fire time";
        // Now 11 + 19 = 30 s after the start: the reminders for 12 s and 24 s are due, those for
        // 48 s and 96 s still wait.
        now += 19s;
        service.Poll();
        EXPECT_EQ(service.ShownCount(), 2u);
        EXPECT_EQ(service.PendingCount(), 2u);
        // Starts at 1 to skip the line about the missing bus.
        EXPECT_THAT(InfoLines(1), ElementsAre("notifications: reminder 2 shown",
                                              "notifications: reminder 1 shown"))
            << "the earliest fire time first";

        service.CancelAllDisplayedNotifications();
        EXPECT_EQ(service.ShownCount(), 0u);
        EXPECT_EQ(service.PendingCount(), 2u) << "the scheduled ones stay until cancelled too";
        EXPECT_EQ(service.GetLastNotificationIntent(), std::nullopt);
    }
    // Written when the service is destroyed; the two are the reminders for 48 s and 96 s.
    EXPECT_EQ(InfoLines().back(), "notifications: 2 reminders were still pending at exit and "
                                  "dropped (a desktop shows none once the game has quit)");

    const size_t before = InfoLines().size();
    {
        DesktopNotifications service(Settings("unix:path=" + icons.File("no-bus-here")));
        service.SendNotification(Reminder(12s), "regularly");
        service.CancelAllScheduledNotifications();
        // Past the 12 s fire time, so the reminder would show here if the cancel had not removed
        // it.
        now += 20s;
        service.Poll();
        EXPECT_EQ(service.ShownCount(), 0u);
    }
    EXPECT_EQ(InfoLines().size(), before + 1) << "only the no-bus line: nothing was dropped";
}

TEST_F(DesktopNotificationsTest, OnTheBusRemindersAreShownClosedAndClickedThroughTheServer) {
    if (SessionBus::DaemonPath().empty()) GTEST_SKIP() << "no dbus-daemon on PATH";
    // The locals are destroyed in reverse order: first the service, then the server, and the bus
    // they both use last.
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty()) << bus.Error();
    TestNotificationServer server(bus.Address());
    ASSERT_TRUE(server.Ready()) << server.Error();
    WriteFile(icons.File("icon_s.png"), "png"); // the large icon has no file: it goes by name

    DesktopNotifications service(Settings(bus.Address()));
    ASSERT_TRUE(service.OnDesktop());
    // The message is evaluated only when the check fails, so `[0]` is not reached on an empty
    // list.
    EXPECT_TRUE(InfoLines().empty()) << InfoLines()[0];
    int opened = 0;
    service.SetOnOpened([&] { ++opened; });
    service.RegisterNotificationChannel(CHANNEL);
    service.SendNotification(Reminder(12s, "first"), "regularly");
    service.SendNotification(Reminder(24s, "second"), "regularly");
    service.SendNotification(Reminder(48s, "third"), "regularly");
    service.SendNotification(Reminder(60s, "fourth"), "regularly");
    service.Poll();
    // At 30 s the first (12 s) and second (24 s) are due; the third (48 s) and fourth (60 s) are
    // not.
    now += 30s;
    service.Poll();

    ASSERT_THAT(server.Calls(), ElementsAre("Notify 1", "Notify 2"));
    const TestNotificationServer::Notified first = server.Notifications()[0];
    EXPECT_EQ(first.appName, "Saw Fling");
    // Zero means a new notification that replaces none.
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.appIcon, "file://" + icons.File("icon_s.png"));
    EXPECT_EQ(first.summary, "first");
    EXPECT_EQ(first.body, "body");
    EXPECT_THAT(first.actions, ElementsAre("default", "Open"));
    EXPECT_EQ(first.hints.at("image-path"), "icon_l");
    EXPECT_EQ(first.hints.at("urgency"), "1");
    EXPECT_EQ(first.expireTimeout, -1);
    EXPECT_EQ(server.Notifications()[1].summary, "second");

    // Another program on the bus does not speak for the server.
    EmitFromAnotherConnection(bus.Address(), 1);
    // Nothing is expected to happen, so there is no event to wait for; polling for about 100 ms
    // gives the foreign signal time to arrive and be ignored.
    for (int i = 0; i < 20; ++i) {
        service.Poll();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(service.GetLastNotificationIntent(), std::nullopt);

    // A click on the second: the window is asked to the front and the intent is its channel.
    server.Click(2);
    server.Click(1, "some-other-action");
    // Gives the click up to about a second to come through the bus and stops as soon as the
    // callback has run.
    for (int i = 0; i < 200 && opened == 0; ++i) {
        service.Poll();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(service.GetLastNotificationIntent(), (NotificationIntent{2, "regularly"}));
    EXPECT_EQ(InfoLines().back(), "notifications: reminder 2 clicked");

    // The third is dismissed by the user before the cancel: only the other two are closed.
    now += 20s;
    service.Poll();
    ASSERT_EQ(server.Calls().size(), 3u);
    server.Dismiss(3);
    // The dismissal arrives as a signal, so the count drops only in some later `Poll`.
    for (int i = 0; i < 200 && service.ShownCount() == 3; ++i) {
        service.Poll();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(service.ShownCount(), 2u);

    service.CancelAllDisplayedNotifications();
    service.CancelAllScheduledNotifications();
    // Five calls are three Notify and two CloseNotification. The closes may reach the server after
    // the cancel has returned, hence the wait.
    EXPECT_TRUE(server.WaitFor([&] { return server.Calls().size() >= 5; }))
        << ::testing::PrintToString(server.Calls());
    EXPECT_THAT(server.Calls(), ElementsAre("Notify 1", "Notify 2", "Notify 3",
                                            "CloseNotification 1", "CloseNotification 2"));
    // Far past the fourth's 60 s, so only the cancel can be what keeps it from showing.
    now += 200s;
    service.Poll();
    EXPECT_EQ(server.Calls().size(), 5u) << "the cancelled fourth never shows";
}
