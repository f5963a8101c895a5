#include "platform/notifications/NotificationService.h"

#include "platform/notifications/DesktopNotifications.h"

namespace {
NotificationService* gInstalled = nullptr;
bool gDebugSchedule = false;
} // namespace

namespace Notifications {
NotificationService& Current() {
    if (gInstalled) return *gInstalled;
    static DesktopNotifications inMemory({.sessionBus = false});
    return inMemory;
}

bool DebugSchedule() { return gDebugSchedule; }

void SetCurrent(NotificationService* service, bool debugSchedule) {
    gInstalled = service;
    gDebugSchedule = debugSchedule;
}

Scope::Scope(NotificationService& service, bool debugSchedule)
    : _previous(gInstalled), _previousDebug(gDebugSchedule) {
    SetCurrent(&service, debugSchedule);
}

Scope::~Scope() { SetCurrent(_previous, _previousDebug); }
} // namespace Notifications
