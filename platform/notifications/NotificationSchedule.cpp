/*
 * Holds the pending reminders in a vector sorted by fire time, so Add finds a place by binary
 * search and TakeDue only cuts off the front. Ids come from a counter that Clear leaves alone, so
 * a dropped reminder's id is not handed out again.
 */
#include "platform/notifications/NotificationSchedule.h"

#include <algorithm>

int NotificationSchedule::Add(LocalNotification notification, std::string channel) {
    const int id = _nextId++;
    // The first entry strictly later than the new one: with 9:00, 10:00, 10:00 and 11:00 pending,
    // another 10:00 goes in just before 11:00, behind its equals. The search reads fireTime, so it
    // comes before the move below.
    auto at = std::upper_bound(_pending.begin(), _pending.end(), notification.fireTime,
                               [](NotificationTime t, const ScheduledNotification& s) {
                                   return t < s.notification.fireTime;
                               });
    _pending.insert(at, {id, std::move(channel), std::move(notification)});
    return id;
}

std::vector<ScheduledNotification> NotificationSchedule::TakeDue(NotificationTime now) {
    auto end =
        std::find_if(_pending.begin(), _pending.end(), [now](const ScheduledNotification& s) {
            return s.notification.fireTime > now;
        });
    std::vector<ScheduledNotification> due(std::make_move_iterator(_pending.begin()),
                                           std::make_move_iterator(end));
    _pending.erase(_pending.begin(), end);
    return due;
}

size_t NotificationSchedule::Clear() {
    const size_t count = _pending.size();
    _pending.clear();
    return count;
}
