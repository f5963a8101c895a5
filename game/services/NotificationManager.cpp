/*
 * Each pause change first clears the app's reminders, and only going to the background then
 * schedules a new set, so repeated pauses don't stack duplicates. The channel id ties the parts
 * together: Start registers it, each reminder is sent on it, and the launch check compares against
 * it.
 */
#include "game/services/NotificationManager.h"

#include "engine/core/Log.h"
#include "platform/notifications/NotificationService.h"

#include <chrono>

namespace {
// Every reminder says the same; the records stay separate so each can be reworded alone.
NotificationManager::NotificationContent Reminder() {
    return {.Title = "⚡️【Let's throw the chainsaw❗】",
            .Body = "😈Make a mess of everything around😆"};
}
} // namespace

NotificationManager::NotificationManager()
    : _channelId("regularly"), _push12(Reminder()), _push24(Reminder()), _push48(Reminder()),
      _push72(Reminder()), _push96(Reminder()), _push120(Reminder()), _push144(Reminder()),
      _push168(Reminder()) {}

void NotificationManager::Start() {
    Notifications::Of(GetEngine())
        .RegisterNotificationChannel({
            .id = _channelId,
            .name = "regularly push",
            .description = "Notification is pushed regularly",
            .importance = Importance::High,
        });
    GetObject().GetScene().KeepOnSceneChange(GetObject());
}

// The countdowns start afresh at each pause: a player who leaves again after 10 hours gets the
// first reminder 12 hours after that second exit.
void NotificationManager::OnApplicationPause(bool pause) {
    Log::Info("pause");
    CancelAllNotification();
    if (!pause) return;
    // The numbers are hours from now, not gaps between reminders: after the first, one falls due
    // each day up to 168, which is 7 days.
    DoNotification(12, _push12.Title, _push12.Body);
    DoNotification(24, _push24.Title, _push24.Body);
    DoNotification(48, _push48.Title, _push48.Body);
    DoNotification(72, _push72.Title, _push72.Body);
    DoNotification(96, _push96.Title, _push96.Body);
    DoNotification(120, _push120.Title, _push120.Body);
    DoNotification(144, _push144.Title, _push144.Body);
    DoNotification(168, _push168.Title, _push168.Body);
}

void NotificationManager::DoNotification(int afterHour, const std::string& title,
                                         const std::string& body) {
    Log::Info("DoNotification");
    Log::Info("DoNotification on Android");
    NotificationService& service = Notifications::Of(GetEngine());
    LocalNotification notification{
        .title = title,
        .text = body,
        .smallIcon = "icon_s",
        .largeIcon = "icon_l",
        .number = 1,
    };
    // Both branches meet in seconds, as hours convert to them without loss: 12 gives 43,200
    // seconds, or just 12 with forDebug, when the whole set falls due within 168 seconds.
    const std::chrono::seconds offset =
        forDebug ? std::chrono::seconds(afterHour) : std::chrono::hours(afterHour);
    notification.fireTime = service.Now() + offset;
    service.SendNotification(notification, _channelId);
    Log::Info("DoNotification End");
}

void NotificationManager::CancelAllNotification() {
    NotificationService& service = Notifications::Of(GetEngine());
    service.CancelAllDisplayedNotifications();
    service.CancelAllScheduledNotifications();
}

// Only logs and returns the answer; no event is sent from here. A launch without a notification
// intent, or with one from another channel, gives false.
bool NotificationManager::SendEventOnOpenFromNotificationIfNeed() {
    std::optional<NotificationIntent> intent =
        Notifications::Of(GetEngine()).GetLastNotificationIntent();
    if (intent && intent->channel == _channelId) {
        Log::Info("Open From Notification");
        return true;
    }
    Log::Info("Not Open From Notification");
    return false;
}
