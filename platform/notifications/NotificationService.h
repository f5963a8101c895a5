// The local-notification service: channels, notifications scheduled for a fire time, removing
// the shown and the scheduled ones, and the intent of the notification that last opened the
// game. Game code reaches its engine's service through Notifications::Of(engine); the app
// installs one.
#pragma once

#include "engine/core/ServiceRegistry.h"
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Engine;

// Local date and time as an instant: fire times are the service's now plus an offset.
using NotificationClock = std::chrono::system_clock;
using NotificationTime = NotificationClock::time_point;

// The platform's importance levels; the numbers are the platform's own.
enum class Importance { None = 0, Low = 2, Default = 3, High = 4 };

enum class LockScreenVisibility { Unset, Secret, Private, Public };

// A channel's settings; what is not given stays unset (false, 0 or none).
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Unset;
    std::vector<int64_t> vibrationPattern;
    bool operator==(const NotificationChannel&) const = default;
};

// One notification; the icons are names of the app's icon images ("icon_s", "icon_l").
struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    NotificationTime fireTime{};
    int number = 0; // the badge count; 0 shows none
    bool operator==(const LocalNotification&) const = default;
};

// What a notification that opened the game carries.
struct NotificationIntent {
    int id = 0;
    std::string channel;
    bool operator==(const NotificationIntent&) const = default;
};

// Main thread only.
class NotificationService {
public:
    virtual ~NotificationService() = default;

    // The local date and time that fire times count from.
    virtual NotificationTime Now() const = 0;
    // Registers (or updates) a channel; notifications are sent on a channel by its id.
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    // Schedules `notification` for its fire time; returns the service's id for it.
    virtual int SendNotification(const LocalNotification& notification,
                                 const std::string& channelId) = 0;
    // Removes every notification of the app that is showing.
    virtual void CancelAllDisplayedNotifications() = 0;
    // Drops every notification of the app that has not fired yet.
    virtual void CancelAllScheduledNotifications() = 0;
    // The notification that last opened (or brought back) the game; none if none did.
    virtual std::optional<NotificationIntent> GetLastNotificationIntent() const = 0;
};

namespace Notifications {
// The engine's service; with none, one that keeps the schedule in memory and never shows it.
NotificationService& Of(Engine& engine);
// Reminders count seconds instead of hours (the notifications_debug setting), for the scene
// that places the notification manager.
bool DebugSchedule(const Engine& engine);
// Main thread. Makes `service` (not owned) the engine's. The caller keeps it alive longer than
// the engine.
void Install(Engine& engine, NotificationService& service, bool debugSchedule = false);
// Makes `service` the engine's for its own lifetime and puts the previous one back (tests). Made
// after the engine, so it ends first.
class Scope : public ServiceScope<NotificationService> {
public:
    Scope(Engine& engine, NotificationService& service, bool debugSchedule = false);
};
} // namespace Notifications
