// The reminders waiting for their fire time, kept by whichever service shows them: ids handed
// out in sending order, the due ones taken in fire-time order, all dropped at once.
#pragma once

#include "platform/notifications/NotificationService.h"

#include <string>
#include <vector>

struct ScheduledNotification {
    int id = 0;
    std::string channel;
    LocalNotification notification;
};

class NotificationSchedule {
public:
    // Keeps `notification` until it is due; returns its id (1, 2, ... for the service's life).
    int Add(LocalNotification notification, std::string channel);
    // Removes and returns those whose fire time is `now` or earlier, the earliest first (the
    // first sent first among equal times).
    std::vector<ScheduledNotification> TakeDue(NotificationTime now);
    // Drops every pending one; returns how many there were.
    size_t Clear();
    const std::vector<ScheduledNotification>& Pending() const { return _pending; }

private:
    int _nextId = 1;
    std::vector<ScheduledNotification> _pending; // in fire-time order, ties in sending order
};
