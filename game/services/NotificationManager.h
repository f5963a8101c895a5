// Brings lapsed players back with local reminders: going to the background schedules eight of
// them, 12 hours to 7 days ahead, on the "regularly" channel registered at the first frame;
// coming back removes every one, shown or pending. Survives scene changes.
#pragma once

#include "game/foundation/SingletonBehaviour.h"

#include <string>

class NotificationManager : public SingletonBehaviour<NotificationManager> {
public:
    // The texts of one reminder.
    struct NotificationContent {
        std::string Title;
        std::string Body;
    };

    NotificationManager();

    // The schedule's numbers count seconds instead of hours.
    bool forDebug = false;

    // Schedules one reminder `afterHour` hours ahead (seconds with forDebug).
    void DoNotification(int afterHour, const std::string& title, const std::string& body);
    // Removes every shown reminder of the app, then every scheduled one.
    void CancelAllNotification();
    // Whether the game was opened from a reminder of this manager's channel.
    bool SendEventOnOpenFromNotificationIfNeed();

protected:
    void Start() override;
    void OnApplicationPause(bool pause) override;

private:
    std::string _channelId;
    NotificationContent _push12;
    NotificationContent _push24;
    NotificationContent _push48;
    NotificationContent _push72;
    NotificationContent _push96;
    NotificationContent _push120;
    NotificationContent _push144;
    NotificationContent _push168;
};
