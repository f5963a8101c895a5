/*
 * Finds the engine's notification service in its registry by interface type, and makes an
 * in-memory one the first time Of finds none. The debug flag travels through the same registry
 * beside the service, so reading it needs only the engine.
 */
#include "platform/notifications/NotificationService.h"

#include "engine/core/Engine.h"
#include "platform/notifications/DesktopNotifications.h"

namespace {
// The registry looks things up by type, so the flag gets a type of its own.
struct DebugReminders {
    bool on = false;
};
} // namespace

namespace Notifications {
NotificationService& Of(Engine& engine) {
    if (NotificationService* service = engine.Services().Find<NotificationService>())
        return *service;
    auto& inMemory = engine.Services().Emplace<DesktopNotifications>(
        DesktopNotificationsSettings{.sessionBus = false});
    // Registered under the interface too, so the next call finds this same object and its schedule
    // instead of making another.
    engine.Services().Set<NotificationService>(inMemory);
    return inMemory;
}

bool DebugSchedule(const Engine& engine) {
    const DebugReminders* debug = engine.Services().Find<DebugReminders>();
    // An engine on which nothing was installed has no flag and counts as false.
    return debug && debug->on;
}

void Install(Engine& engine, NotificationService& service, bool debugSchedule) {
    engine.Services().Set<NotificationService>(service);
    engine.Services().Emplace<DebugReminders>(DebugReminders{debugSchedule});
}

Scope::Scope(Engine& engine, NotificationService& service, bool debugSchedule)
    : ServiceScope<NotificationService>(engine.Services(), service) {
    engine.Services().Emplace<DebugReminders>(DebugReminders{debugSchedule});
}
} // namespace Notifications
