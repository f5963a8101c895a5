// Drives the desktop notification service from the frame loop: at each frame's input phase it
// handles the server's signals and shows the reminders that are due, so no thread of its own
// is needed and a headless run on the engine's clock is the same every time.
#pragma once

#include "engine/core/Engine.h"

class DesktopNotifications;

class NotificationPump : public EngineSystem {
public:
    explicit NotificationPump(DesktopNotifications& service) : _service(service) {}
    void PollInput() override;
    SystemSlot Slot() const override { return SystemSlot::Notifications; }

private:
    DesktopNotifications& _service;
};
