/*
 * Shows reminders on the desktop through the session bus's notification service, using sd-bus.
 * SendNotification only schedules; Poll has to be called regularly, as it handles incoming bus
 * signals and then shows what has fallen due. Each shown reminder is kept in _shown with the
 * server's id and bus name, against which click and close signals are matched. Without a bus, or
 * after losing it, reminders take the same path but stay in memory.
 */
#include "platform/notifications/DesktopNotifications.h"

#include "engine/core/Log.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace {
constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* PATH = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";
// The action a server invokes when the notification's body is clicked.
constexpr const char* DEFAULT_ACTION = "default";

// sd-bus reports failures as negative errno values, so -2 becomes the text for errno 2.
std::string ErrnoText(int negativeErrno) { return std::strerror(-negativeErrno); }

// Prefers what an error reply says; a failure that set no bus error falls back to the errno in
// `r`.
std::string BusErrorText(const sd_bus_error& error, int r) {
    if (sd_bus_error_is_set(&error)) return error.message ? error.message : error.name;
    return ErrnoText(r);
}

// High importance shows at once on a phone; on a desktop that is the normal urgency, since the
// critical one never times out.
uint8_t UrgencyFor(Importance importance) {
    // None and Low give 0, everything else 1; Notify sends the value as the urgency hint.
    return importance == Importance::None || importance == Importance::Low ? 0 : 1;
}
} // namespace

// sd-bus's handlers, passing the signals' arguments on.
struct DesktopNotifications::Signals {
    // `self` is the object given to sd_bus_match_signal. A message that does not read as a number
    // and a string is skipped, and returning 0 lets sd-bus go on to other handlers.
    static int ActionInvoked(sd_bus_message* message, void* self, sd_bus_error*) {
        uint32_t serverId = 0;
        const char* action = nullptr;
        if (sd_bus_message_read(message, "us", &serverId, &action) >= 0 && action)
            static_cast<DesktopNotifications*>(self)->OnActionInvoked(
                serverId, sd_bus_message_get_sender(message), action);
        return 0;
    }
    static int NotificationClosed(sd_bus_message* message, void* self, sd_bus_error*) {
        uint32_t serverId = 0;
        // Part of the signal's arguments but not passed on: whatever ended the notification, it
        // counts as closed.
        uint32_t reason = 0;
        if (sd_bus_message_read(message, "uu", &serverId, &reason) >= 0)
            static_cast<DesktopNotifications*>(self)->OnNotificationClosed(
                serverId, sd_bus_message_get_sender(message));
        return 0;
    }
};

DesktopNotifications::DesktopNotifications(DesktopNotificationsSettings settings)
    : _settings(std::move(settings)) {
    if (_settings.sessionBus) Connect();
}

DesktopNotifications::~DesktopNotifications() {
    if (const size_t dropped = _schedule.Pending().size(); dropped > 0 && _settings.sessionBus)
        Log::Info("notifications: " + std::to_string(dropped) +
                  (dropped == 1 ? " reminder was" : " reminders were") +
                  " still pending at exit and dropped (a desktop shows none once the game "
                  "has quit)");
    // Closing the connection also ends the signal matches, which hold a pointer to this object.
    if (_bus) sd_bus_flush_close_unref(_bus);
}

// Each step runs only if those before it succeeded, so `r` keeps the first failure. _bus is set
// only once both signal matches are in place.
void DesktopNotifications::Connect() {
    sd_bus* bus = nullptr;
    int r = 0;
    if (_settings.busAddress.empty()) {
        r = sd_bus_open_user(&bus);
    } else {
        r = sd_bus_new(&bus);
        if (r >= 0) r = sd_bus_set_address(bus, _settings.busAddress.c_str());
        // Needed before the start: otherwise sd-bus takes the address for a direct peer and sends
        // no Hello.
        if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
        if (r >= 0) r = sd_bus_start(bus);
    }
    // The Hello exchange: a bus that is not there fails here rather than at the first reminder.
    const char* unique = nullptr;
    if (r >= 0) r = sd_bus_get_unique_name(bus, &unique);
    if (r >= 0)
        r = sd_bus_match_signal(bus, nullptr, nullptr, PATH, INTERFACE, "ActionInvoked",
                                &Signals::ActionInvoked, this);
    if (r >= 0)
        r = sd_bus_match_signal(bus, nullptr, nullptr, PATH, INTERFACE, "NotificationClosed",
                                &Signals::NotificationClosed, this);
    if (r < 0) {
        if (bus) sd_bus_flush_close_unref(bus);
        Log::Info("notifications: no session bus (" + ErrnoText(r) +
                  "); reminders are kept in memory and not shown on the desktop");
        return;
    }
    _bus = bus;
}

void DesktopNotifications::Disconnect(const std::string& why) {
    Log::Info("notifications: lost the session bus (" + why +
              "); reminders are kept in memory from now on");
    sd_bus_flush_close_unref(_bus);
    // The null pointer is what turns the other methods to their in-memory path.
    _bus = nullptr;
}

NotificationTime DesktopNotifications::Now() const {
    return _settings.clock ? _settings.clock() : NotificationClock::now();
}

void DesktopNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    // Registering an id again replaces its channel. Notify looks the channel up when a reminder is
    // shown, so the change also reaches reminders already scheduled.
    _channels[channel.id] = channel;
}

int DesktopNotifications::SendNotification(const LocalNotification& notification,
                                           const std::string& channelId) {
    // Nothing is shown here, even when the time has already come; that waits for Poll.
    return _schedule.Add(notification, channelId);
}

void DesktopNotifications::CancelAllDisplayedNotifications() {
    for (const Shown& s : _shown) {
        // Skips what the server has already closed and what never reached a server (id 0).
        if (s.closed || s.serverId == 0 || !_bus) continue;
        // No reply is awaited: the server's answer changes nothing, and the frame goes on.
        sd_bus_message* m = nullptr;
        int r =
            sd_bus_message_new_method_call(_bus, &m, SERVICE, PATH, INTERFACE, "CloseNotification");
        if (r >= 0) r = sd_bus_message_append(m, "u", s.serverId);
        if (r >= 0) r = sd_bus_message_set_expect_reply(m, 0);
        if (r >= 0) r = sd_bus_send(_bus, m, nullptr);
        sd_bus_message_unref(m);
    }
    // sd_bus_send may only have queued the messages; this pushes them out.
    if (_bus) sd_bus_flush(_bus);
    // Signals that still arrive for these notifications now find no entry and are ignored.
    _shown.clear();
}

void DesktopNotifications::CancelAllScheduledNotifications() { _schedule.Clear(); }

// The cancel methods leave the intent alone, so the last click is returned until another replaces
// it.
std::optional<NotificationIntent> DesktopNotifications::GetLastNotificationIntent() const {
    return _lastIntent;
}

// Closed entries stay in the list, so its size would be too high: three shown and one closed give
// 2. Reminders held only in memory count as well.
size_t DesktopNotifications::ShownCount() const {
    return static_cast<size_t>(
        std::count_if(_shown.begin(), _shown.end(), [](const Shown& s) { return !s.closed; }));
}

void DesktopNotifications::Poll() {
    if (_bus) {
        int r = 0;
        // Each call does one step of work; a positive result means there may be more, zero that
        // nothing is left for now.
        while ((r = sd_bus_process(_bus, nullptr)) > 0) {
        }
        // Done before the due reminders are taken, so they do not try a dead connection.
        if (r < 0) Disconnect(ErrnoText(r));
    }
    for (ScheduledNotification& due : _schedule.TakeDue(Now())) Show(std::move(due));
}

void DesktopNotifications::Show(ScheduledNotification due) {
    // serverId stays 0 unless a server takes the reminder, which marks the entry as held only in
    // memory.
    Shown shown{.id = due.id, .channel = due.channel};
    if (_bus) {
        std::string error;
        if (auto taken = Notify(due, error)) {
            shown.serverId = taken->first;
            shown.server = std::move(taken->second);
        } else if (!_warnedNotify) {
            // Once: a desktop without a notification server would say it at every reminder.
            Log::Warning("notifications: the desktop did not take reminder " +
                         std::to_string(due.id) + " (" + error + "); it is kept in memory");
            _warnedNotify = true;
        }
    }
    if (_settings.sessionBus)
        Log::Info("notifications: reminder " + std::to_string(due.id) + " shown");
    // Recorded whether or not the desktop took it, so the bookkeeping is the same without a
    // server.
    _shown.push_back(std::move(shown));
}

std::optional<std::pair<uint32_t, std::string>>
DesktopNotifications::Notify(const ScheduledNotification& due, std::string& error) {
    const LocalNotification& n = due.notification;
    // A channel that was never registered counts as Default importance, which gives urgency 1.
    auto channel = _channels.find(due.channel);
    const uint8_t urgency =
        UrgencyFor(channel != _channels.end() ? channel->second.importance : Importance::Default);
    const std::string appIcon = IconFor(n.smallIcon);
    const std::string image = IconFor(n.largeIcon);

    sd_bus_message* m = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error busError = SD_BUS_ERROR_NULL;
    // The arguments must follow in the order Notify expects: application name, id to replace (0
    // for none), icon, title, text, actions, hints, timeout.
    int r = sd_bus_message_new_method_call(_bus, &m, SERVICE, PATH, INTERFACE, "Notify");
    if (r >= 0)
        r = sd_bus_message_append(m, "susss", _settings.appName.c_str(), 0u, appIcon.c_str(),
                                  n.title.c_str(), n.text.c_str());
    // Actions travel as pairs of key and label, so these two strings are a single action.
    if (r >= 0) r = sd_bus_message_append(m, "as", 2, DEFAULT_ACTION, "Open");
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_append(m, "{sv}", "urgency", "y", urgency);
    if (r >= 0 && !image.empty())
        r = sd_bus_message_append(m, "{sv}", "image-path", "s", image.c_str());
    if (r >= 0) r = sd_bus_message_append(m, "{sv}", "desktop-entry", "s", "sawfling");
    if (r >= 0) r = sd_bus_message_close_container(m);
    // -1: the server's own timeout; a server with a tray keeps the reminder there after it.
    if (r >= 0) r = sd_bus_message_append(m, "i", -1);
    // Blocks the caller until the reply or the timeout. sd-bus counts in microseconds, so a
    // setting of 500 ms is passed as 500000.
    if (r >= 0)
        r = sd_bus_call(_bus, m, static_cast<uint64_t>(_settings.callTimeoutMs) * 1000, &busError,
                        &reply);
    uint32_t serverId = 0;
    if (r >= 0) r = sd_bus_message_read(reply, "u", &serverId);
    // The call goes to a well-known name, but the reply carries the server's unique one, which its
    // signals will carry too.
    const char* sender = r >= 0 ? sd_bus_message_get_sender(reply) : nullptr;
    // The error text and `sender` point into objects released below, so both are copied into
    // strings first.
    if (r < 0) error = BusErrorText(busError, r);
    std::optional<std::pair<uint32_t, std::string>> taken;
    if (r >= 0) taken.emplace(serverId, sender ? sender : "");
    sd_bus_error_free(&busError);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(m);
    return taken;
}

std::string DesktopNotifications::IconFor(const std::string& name) const {
    if (name.empty()) return {};
    if (!_settings.iconDir.empty()) {
        // The error_code overloads keep a file system failure from throwing. The path is made
        // absolute because the server has its own working directory.
        std::error_code ec;
        const std::filesystem::path file =
            std::filesystem::absolute(_settings.iconDir / (name + ".png"), ec);
        if (!ec && std::filesystem::is_regular_file(file, ec)) return "file://" + file.string();
    }
    return name;
}

// Id and sender must both match: a restarted server has a new bus name and may give out the same
// number again.
DesktopNotifications::Shown* DesktopNotifications::FindShown(uint32_t serverId,
                                                             const char* sender) {
    if (serverId == 0 || !sender) return nullptr; // no server hands out 0: shown in memory
    for (Shown& s : _shown)
        if (s.serverId == serverId && s.server == sender) return &s;
    return nullptr;
}

void DesktopNotifications::OnActionInvoked(uint32_t serverId, const char* sender,
                                           const std::string& action) {
    Shown* shown = FindShown(serverId, sender);
    if (!shown || action != DEFAULT_ACTION) return;
    // Stored before the callback, which can then read it through GetLastNotificationIntent.
    _lastIntent = NotificationIntent{shown->id, shown->channel};
    Log::Info("notifications: reminder " + std::to_string(shown->id) + " clicked");
    // Comes last because the callback may clear _shown, leaving `shown` dangling.
    if (_onOpened) _onOpened();
}

void DesktopNotifications::OnNotificationClosed(uint32_t serverId, const char* sender) {
    // The entry is only marked, not erased, and CancelAllDisplayedNotifications then sends no
    // close request for it.
    if (Shown* shown = FindShown(serverId, sender)) shown->closed = true;
}
