// The notification service double: a clock the test moves, the schedule kept and fired as the
// clock passes fire times, and a record of every call, of what was shown and of what each
// cancel removed. The intent that opened the game is set by the test.
#pragma once

#include "platform/notifications/NotificationSchedule.h"
#include "platform/notifications/NotificationService.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class RecordingNotifications final : public NotificationService {
public:
    RecordingNotifications();

    NotificationTime Now() const override { return _now; }
    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    int SendNotification(const LocalNotification& notification,
                         const std::string& channelId) override;
    void CancelAllDisplayedNotifications() override;
    void CancelAllScheduledNotifications() override;
    std::optional<NotificationIntent> GetLastNotificationIntent() const override { return intent; }

    // Moves the clock on; every notification due by then is shown, the earliest first.
    void Advance(std::chrono::seconds by);

    // "RegisterNotificationChannel regularly", "SendNotification 3 regularly",
    // "CancelAllDisplayedNotifications", "CancelAllScheduledNotifications", in call order.
    std::vector<std::string> calls;
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledNotification> sent;
    std::vector<ScheduledNotification> shown; // showing now
    std::vector<int> shownIds;                // every id ever shown, in showing order
    std::vector<int> closedIds;               // removed from the tray by a cancel
    std::vector<int> cancelledIds;            // dropped before their fire time by a cancel
    std::optional<NotificationIntent> intent;

    const std::vector<ScheduledNotification>& Pending() const { return _schedule.Pending(); }
    // The clock when the double was made, for fire-time checks.
    const NotificationTime start;

private:
    NotificationTime _now;
    NotificationSchedule _schedule;
};
