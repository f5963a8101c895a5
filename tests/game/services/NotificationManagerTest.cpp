/*
 * Drives the notification manager with the engine's pause messages and checks what reaches a
 * recording service. The fixture installs the service first, then a test spawns the manager, whose
 * first frame registers the channel. A pause replaces any pending reminders with a new series, and
 * a resume clears both the shown and the pending ones. Advance moves the service's clock, so hours
 * pass without waiting. The tests then compare the recorded calls, ids and fire times, and the
 * information lines in the log.
 */
#include "game/services/NotificationManager.h"
#include "tests/support/RecordingNotifications.h"
#include "tests/support/SceneTest.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {
// Byte for byte: a high-voltage sign and the emoji variation selector, full-width corner
// brackets, a heavy exclamation mark; a smiling devil and a grinning face with closed eyes.
const std::string TITLE = "\xE2\x9A\xA1\xEF\xB8\x8F\xE3\x80\x90Let's throw the chainsaw"
                          "\xE2\x9D\x97\xE3\x80\x91";
// A hex escape takes in every hex digit that follows it. The letter M is not one, so the text can
// share the literal with the bytes; text that began with a digit or a letter from A to F would
// need a split literal.
const std::string BODY = "\xF0\x9F\x98\x88Make a mess of everything around\xF0\x9F\x98\x86";
// Delays after the pause, in sending order: entry i belongs to id i + 1, so 12 is id 1 and 168 is
// id 8. The loops and id lists below count on eight entries.
const int HOURS[] = {12, 24, 48, 72, 96, 120, 144, 168};

class NotificationManagerTest : public SceneTest {
protected:
    // forDebug is set while the object is being built, so it is in place before the Step that runs
    // the manager's first frame.
    NotificationManager& SpawnManager(bool forDebug = false) {
        SceneObject& managers = Spawn("Managers");
        Spawn(
            "NotificationManager",
            [&](SceneObject& o) { o.AddComponent<NotificationManager>().forDebug = forDebug; },
            &managers.GetTransform());
        Step();
        return *NotificationManager::Instance(engine.GetScene());
    }
    // The information lines from the `from`th on.
    std::vector<std::string> InfoLines(size_t from = 0) const {
        std::vector<std::string> lines;
        for (const LogEntry& e : log.Entries())
            if (e.level == LogLevel::Info) lines.push_back(e.message);
        // The min keeps the erase inside the list when from is past its end. With 26 lines and
        // from at 25, only the last line is left.
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(from, lines.size())));
        return lines;
    }
    // The unit scales the one table: 12 * 1h is twelve hours and 12 * 1s is twelve seconds.
    std::vector<NotificationTime> FireTimes(NotificationTime from, auto unit) const {
        std::vector<NotificationTime> times;
        for (int h : HOURS) times.push_back(from + h * unit);
        return times;
    }
    std::vector<NotificationTime> PendingFireTimes() const {
        std::vector<NotificationTime> times;
        for (const ScheduledNotification& s : service.Pending())
            times.push_back(s.notification.fireTime);
        return times;
    }

    // Must be declared before installed, which refers to it: members are destroyed in reverse
    // order, so the installation ends while the service still exists.
    RecordingNotifications service;
    Notifications::Scope installed{engine, service};
};
} // namespace

TEST_F(NotificationManagerTest, FirstFrameRegistersTheChannelAndTheManagerSurvivesSceneChanges) {
    SpawnManager();
    EXPECT_THAT(service.calls, ElementsAre("RegisterNotificationChannel regularly"));
    EXPECT_THAT(service.channels, ElementsAre(NotificationChannel{
                                      .id = "regularly",
                                      .name = "regularly push",
                                      .description = "Notification is pushed regularly",
                                      .importance = Importance::High,
                                  }));
    EXPECT_EQ(static_cast<int>(Importance::High), 4);

    // The next scene is empty, so it brings no manager of its own, and a second registration would
    // show up in the call count.
    scene().RegisterScene("Next", [](Scene&) {});
    scene().LoadScene("Next");
    Step(2);
    ASSERT_NE(NotificationManager::Instance(engine.GetScene()), nullptr);
    EXPECT_EQ(service.calls.size(), 1u) << "registered once";
}

TEST_F(NotificationManagerTest, ThirtyHoursInTheBackgroundShowTwoRemindersAndComingBackRemovesAll) {
    SpawnManager();
    // Drops the channel registration, so that the list below starts with the calls made by the
    // pause.
    service.calls.clear();
    engine.SendPause(true);

    // One line for the pause and three for each reminder, 1 + 8 * 3 = 25 in all.
    std::vector<std::string> lines{"pause"};
    for (int i = 0; i < 8; ++i)
        lines.insert(lines.end(),
                     {"DoNotification", "DoNotification on Android", "DoNotification End"});
    EXPECT_THAT(InfoLines(), ElementsAreArray(lines));
    // The order matters: cancelling after the sends would remove the new series as well.
    EXPECT_THAT(service.calls,
                ElementsAre("CancelAllDisplayedNotifications", "CancelAllScheduledNotifications",
                            "SendNotification 1 regularly", "SendNotification 2 regularly",
                            "SendNotification 3 regularly", "SendNotification 4 regularly",
                            "SendNotification 5 regularly", "SendNotification 6 regularly",
                            "SendNotification 7 regularly", "SendNotification 8 regularly"));
    ASSERT_EQ(service.sent.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const LocalNotification& n = service.sent[i].notification;
        EXPECT_EQ(n, (LocalNotification{.title = TITLE,
                                        .text = BODY,
                                        .smallIcon = "icon_s",
                                        .largeIcon = "icon_l",
                                        .fireTime = service.start + std::chrono::hours(HOURS[i]),
                                        .number = 1}))
            << "the " << HOURS[i] << " h reminder";
    }

    // 30 hours pass the reminders at 12 and 24 but not the one at 48, which leaves 8 - 2 = 6
    // pending.
    service.Advance(30h);
    EXPECT_THAT(service.shownIds, ElementsAre(1, 2)) << "the 12 h and 24 h reminders";
    EXPECT_EQ(service.Pending().size(), 6u);

    service.calls.clear();
    const size_t linesBefore = InfoLines().size();
    engine.SendPause(false);
    // Coming back logs the same word as leaving, so only the calls tell the two apart: here the
    // cancels are followed by no sends.
    EXPECT_THAT(InfoLines(linesBefore), ElementsAre("pause"));
    EXPECT_THAT(service.calls,
                ElementsAre("CancelAllDisplayedNotifications", "CancelAllScheduledNotifications"));
    EXPECT_THAT(service.closedIds, ElementsAre(1, 2));
    EXPECT_THAT(service.cancelledIds, ElementsAre(3, 4, 5, 6, 7, 8));
    EXPECT_TRUE(service.shown.empty());
    EXPECT_TRUE(service.Pending().empty());

    // This brings the clock to 230 hours, past the last reminder at 168, so one left pending would
    // have fired. shownIds keeps the ids already shown, though shown itself is empty by now.
    service.Advance(200h);
    EXPECT_THAT(service.shownIds, ElementsAre(1, 2)) << "nothing fires in the foreground";
}

TEST_F(NotificationManagerTest, TwoPausesInARowLeaveOneSeriesOfEightFromTheSecond) {
    SpawnManager();
    engine.SendPause(true);
    service.Advance(1h);
    engine.SendPause(true);
    // These are the ids of the first series. The first pause found nothing to cancel, so a single
    // run of eight is recorded.
    EXPECT_THAT(service.cancelledIds, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_EQ(service.Pending().size(), 8u);
    // The delays count from the second pause: the first reminder is due 13 hours after the start,
    // not 12.
    EXPECT_THAT(PendingFireTimes(), ElementsAreArray(FireTimes(service.start + 1h, 1h)));
}

TEST_F(NotificationManagerTest, ForDebugCountsTheScheduleInSeconds) {
    SpawnManager(true);
    engine.SendPause(true);
    EXPECT_THAT(PendingFireTimes(), ElementsAreArray(FireTimes(service.start, 1s)));
    // 30 seconds pass the entries 12 and 24, as 30 hours do on the normal schedule.
    service.Advance(30s);
    EXPECT_THAT(service.shownIds, ElementsAre(1, 2));
}

TEST_F(NotificationManagerTest, OpenedFromANotificationOnlyWhenTheIntentIsOfItsChannel) {
    NotificationManager& manager = SpawnManager();
    struct Case {
        std::optional<NotificationIntent> intent;
        bool opened;
    };
    // The id is 3 in each intent, so only the channel decides. The match is exact, and a capital
    // letter is enough to fail it.
    const Case cases[] = {
        {std::nullopt, false},
        {NotificationIntent{3, "regularly"}, true},
        {NotificationIntent{3, "Regularly"}, false},
        {NotificationIntent{3, "other"}, false},
    };
    for (const Case& c : cases) {
        // Set before the call, since the manager asks for the intent when it is called. Each call
        // must add exactly one log line, whichever way it goes.
        service.intent = c.intent;
        const size_t linesBefore = InfoLines().size();
        EXPECT_EQ(manager.SendEventOnOpenFromNotificationIfNeed(), c.opened);
        EXPECT_THAT(InfoLines(linesBefore), ElementsAre(c.opened ? "Open From Notification"
                                                                 : "Not Open From Notification"));
    }
}
