// The program's notification service: it keeps the schedule itself and, when a reminder's fire
// time comes, shows it through the freedesktop notification service on the session D-Bus
// (Notify, with the app's icons), closes the shown ones by id when asked, and takes a click on
// one as the intent that brought the game back. Without a session bus the schedule is kept and
// fired in memory alone, so the game's side behaves the same. A desktop has no alarm service
// that outlives the program: reminders still pending at exit are dropped, and one line says so.
#pragma once

#include "platform/notifications/NotificationSchedule.h"
#include "platform/notifications/NotificationService.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sd_bus;

struct DesktopNotificationsSettings {
    // The local date and time; empty: the wall clock. Headless runs pass the engine's clock.
    std::function<NotificationTime()> clock{};
    // False: never connect and never log (the service used when the app installed none).
    bool sessionBus = true;
    // A D-Bus address to use instead of the session bus (tests); empty: the session bus.
    std::string busAddress{};
    std::string appName = "Saw Fling";
    // Where <icon>.png files are; an icon without a file goes by its name (an icon theme's).
    std::filesystem::path iconDir{};
    // The longest a Notify call may block the frame loop.
    int callTimeoutMs = 1000;
};

class DesktopNotifications final : public NotificationService {
public:
    explicit DesktopNotifications(DesktopNotificationsSettings settings = {});
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    NotificationTime Now() const override;
    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    int SendNotification(const LocalNotification& notification,
                         const std::string& channelId) override;
    void CancelAllDisplayedNotifications() override;
    void CancelAllScheduledNotifications() override;
    std::optional<NotificationIntent> GetLastNotificationIntent() const override;

    // The frame loop calls this every frame: the server's signals (clicks, closes) are handled
    // and the reminders that are due are shown.
    void Poll();
    // Called when a shown reminder is clicked; the window runner brings the window to the front.
    void SetOnOpened(std::function<void()> onOpened) { _onOpened = std::move(onOpened); }

    // On the session bus (false once it is lost).
    bool OnDesktop() const { return _bus != nullptr; }
    size_t PendingCount() const { return _schedule.Pending().size(); }
    // Shown and not yet closed, by the server or by a cancel.
    size_t ShownCount() const;

private:
    struct Shown {
        int id = 0;
        uint32_t serverId = 0; // 0: shown in memory only
        std::string server;    // the bus name of the server that took it
        std::string channel;
        bool closed = false;
    };

    void Connect();
    void Disconnect(const std::string& why);
    void Show(ScheduledNotification due);
    // The server's id for it and the server's bus name, or none with `error` set.
    std::optional<std::pair<uint32_t, std::string>> Notify(const ScheduledNotification& due,
                                                           std::string& error);
    std::string IconFor(const std::string& name) const;
    // Only the server that showed a notification speaks for it.
    Shown* FindShown(uint32_t serverId, const char* sender);
    // The server's signals, handled inside Poll.
    void OnActionInvoked(uint32_t serverId, const char* sender, const std::string& action);
    void OnNotificationClosed(uint32_t serverId, const char* sender);
    struct Signals;

    DesktopNotificationsSettings _settings;
    sd_bus* _bus = nullptr;
    bool _warnedNotify = false;
    std::map<std::string, NotificationChannel> _channels;
    NotificationSchedule _schedule;
    std::vector<Shown> _shown;
    std::optional<NotificationIntent> _lastIntent;
    std::function<void()> _onOpened;
};
