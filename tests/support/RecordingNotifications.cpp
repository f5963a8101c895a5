/*
 * Simulates notification delivery on a clock that moves only through Advance. Sending adds to the
 * schedule, Advance moves what is due to the shown list, and each of the two cancels empties one
 * of those places.
 */
#include "tests/support/RecordingNotifications.h"

namespace {
// A fixed date, so fire times read the same in every run.
NotificationTime StartTime() { return NotificationTime(std::chrono::seconds(1'700'000'000)); }
} // namespace

// `_now` copies `start`, which works because `start` is declared before it in the class.
RecordingNotifications::RecordingNotifications() : start(StartTime()), _now(start) {}

void RecordingNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    calls.push_back("RegisterNotificationChannel " + channel.id);
    channels.push_back(channel);
}

int RecordingNotifications::SendNotification(const LocalNotification& notification,
                                             const std::string& channelId) {
    const int id = _schedule.Add(notification, channelId);
    calls.push_back("SendNotification " + std::to_string(id) + " " + channelId);
    sent.push_back({id, channelId, notification});
    return id;
}

void RecordingNotifications::CancelAllDisplayedNotifications() {
    calls.push_back("CancelAllDisplayedNotifications");
    for (const ScheduledNotification& s : shown) closedIds.push_back(s.id);
    shown.clear();
}

void RecordingNotifications::CancelAllScheduledNotifications() {
    calls.push_back("CancelAllScheduledNotifications");
    // The ids are noted before the clear, which would otherwise lose them.
    for (const ScheduledNotification& s : _schedule.Pending()) cancelledIds.push_back(s.id);
    _schedule.Clear();
}

void RecordingNotifications::Advance(std::chrono::seconds by) {
    _now += by;
    for (ScheduledNotification& due : _schedule.TakeDue(_now)) {
        // The id is read before the move hands the notification over.
        shownIds.push_back(due.id);
        shown.push_back(std::move(due));
    }
}
